#include "features/help/data/help_docs_repository.h"

#include "core/api/api_client.h"
#include "core/api/api_client_provider.h"
#include "core/database/local_database.h"
#include "core/database/local_database_provider.h"
#include "core/localization/app_localization_providers.h"
#include "core/utils/format_error.h"
#include "features/help/data/built_in_help_catalog.h"

namespace dovrenta {

namespace {

QString cacheKey(const QString& localeCode)
{
    return QString::fromLatin1(HelpDocsRepository::cacheKeyPrefix) + localeCode;
}

} // namespace

HelpDocsRepository::HelpDocsRepository(
    std::shared_ptr<LocalDatabase> database, std::shared_ptr<ApiClient> api)
    : database_(std::move(database))
    , api_(std::move(api))
{ }

QCoro::Task<HelpDocsCatalog> HelpDocsRepository::fetchCatalog(QString localeCode) const
{
    const auto self = shared_from_this();
    const std::optional<HelpDocsCatalog> cached = co_await readCached(localeCode);
    QueryParameters query { { QStringLiteral("locale"), localeCode } };
    if (cached) {
        query.append({ QStringLiteral("current_version"), cached->version });
    }
    std::optional<HelpDocsCatalog> received;
    try {
        auto fetching = api_->get<HelpDocsCatalog>(
            QStringLiteral("/help/docs"), &HelpDocsCatalog::fromJson, query, true);
        received = (co_await std::move(fetching)).data;
    } catch (const AppApiException&) {
        co_return cached ? *cached : builtInHelpCatalog(localeCode);
    }
    // No data: the kept copy is current. The built-in catalogue is made in
    // the language asked for, so it never takes another language's place.
    HelpDocsCatalog taken = received ? *received : cached ? *cached : builtInHelpCatalog(localeCode);
    co_await cache(taken);
    co_return taken;
}

QCoro::Task<std::optional<HelpDocsCatalog>> HelpDocsRepository::readCached(QString localeCode) const
{
    auto reading = database_->localSettings()
                       .select()
                       .where(LocalSettings::key.equals(cacheKey(localeCode)))
                       .getSingle();
    const std::optional<LocalSetting> row = co_await std::move(reading);
    const std::optional<Json> value = row ? json::parse(row->value.toUtf8()) : std::nullopt;
    if (!value) {
        co_return std::nullopt;
    }
    try {
        co_return HelpDocsCatalog::fromJson(*value);
    } catch (const FormatError&) {
        co_return std::nullopt;
    }
}

QCoro::Task<> HelpDocsRepository::cache(HelpDocsCatalog catalog) const
{
    auto writing = database_->localSettings().upsert(LocalSettingsCompanion::insert(
        cacheKey(catalog.locale), QString::fromStdString(json::dump(catalog.toJson()))));
    co_await std::move(writing);
}

const Provider<std::shared_ptr<HelpDocsRepository>> helpDocsRepositoryProvider { "helpDocsRepositoryProvider",
    [](Ref& ref) {
        return std::make_shared<HelpDocsRepository>(
            ref.watch(localDatabaseProvider), ref.watch(apiClientProvider));
    } };

const FutureProvider<HelpDocsCatalog> helpDocsCatalogProvider { "helpDocsCatalogProvider",
    [](Ref& ref) -> QCoro::Task<HelpDocsCatalog> {
        const auto repository = ref.watch(helpDocsRepositoryProvider);
        // Rebuilt when the settled code changes; until the stream has one
        // this run waits for it.
        std::optional<QString> code = ref.watch(selectedLocaleCodeProvider.select(
            [](const AsyncValue<QString>& selected) -> std::optional<QString> {
                return selected.isLoading() || selected.hasError() || !selected.hasValue()
                    ? std::nullopt
                    : std::optional<QString>(selected.value());
            }));
        if (!code) {
            auto selecting = ref.future(selectedLocaleCodeProvider);
            code = co_await std::move(selecting);
        }
        auto fetching = repository->fetchCatalog(*code);
        co_return co_await std::move(fetching);
    } };

} // namespace dovrenta
