/*
 * Loads texts and languages from the service with the local settings table as cache, and keeps the
 * selected language in that table. loadTranslations and fetchLanguages read the cache first, then
 * ask the service; on an AppApiException they return what the cache gives, otherwise they store
 * the outcome and return it. Packs and the language list are stored as JSON text through
 * readSetting and writeSetting, and a stored value that cannot be read counts as absent. The
 * object must be owned by a shared_ptr, because the public coroutines call shared_from_this.
 */
#include "core/localization/app_translation_repository.h"

#include "core/api/api_client.h"
#include "core/database/local_database.h"
#include "core/utils/format_error.h"

namespace dovrenta {

namespace {

QString text(const char* key)
{
    return QString::fromLatin1(key);
}

QString packKey(const QString& code)
{
    return text(AppTranslationRepository::packKeyPrefix) + code;
}

// A missing row and a value of only spaces both give "en"; " hi " gives "hi".
QString selectedCode(const std::optional<LocalSetting>& row)
{
    const QString code = row ? row->value.trimmed() : QString();
    return code.isEmpty() ? QStringLiteral("en") : code;
}

} // namespace

AppTranslationRepository::AppTranslationRepository(
    std::shared_ptr<LocalDatabase> database, std::shared_ptr<ApiClient> api)
    : database_(std::move(database))
    , api_(std::move(api))
{ }

// Follows the row that selectLocale writes and passes each result through selectedCode, so
// subscribers get a usable code even when there is no row.
Stream<QString> AppTranslationRepository::watchSelectedLocale() const
{
    return database_->localSettings()
        .select()
        .where(LocalSettings::key.equals(text(selectedLocaleKey)))
        .streamSingle()
        .map(selectedCode);
}

QCoro::Task<> AppTranslationRepository::selectLocale(QString code) const
{
    // Keeps the object alive while the coroutine is suspended; a provider rebuild could otherwise
    // drop the last reference before the write is done.
    const auto self = shared_from_this();
    // The code is stored as given; trimming happens on reading, in selectedCode.
    co_await writeSetting(text(selectedLocaleKey), std::move(code));
}

QCoro::Task<AppTranslations> AppTranslationRepository::loadTranslations(QString code) const
{
    const auto self = shared_from_this();
    const std::optional<AppTranslationPack> cached = co_await readCachedPack(code);
    const auto cachedStrings = [&cached] { return cached ? cached->strings : QHash<QString, QString>(); };
    // English returns before any request and writes nothing; its set holds the cached strings if
    // there are some.
    if (code == QLatin1String("en")) {
        co_return AppTranslations(code, cachedStrings());
    }

    QueryParameters query;
    if (cached && cached->version) {
        query.append({ QStringLiteral("current_version"), *cached->version });
    }
    // A pack that does not name its language belongs to the one asked for.
    const DataParser<AppTranslationPack> parsePack = [code](const Json& data) {
        AppTranslationPack pack = AppTranslationPack::fromJson(data);
        // fromJson has already filled in "en" for a missing language, so only the raw data shows
        // whether one was named. Without this step a nameless answer to a request for "hi" would
        // be stored as the English pack.
        if (json::firstPresent(data, { "locale", "code" }) == nullptr) {
            pack.locale = code;
        }
        return pack;
    };
    std::optional<AppTranslationPack> received;
    try {
        auto fetching = api_->getPublic<AppTranslationPack>(
            QStringLiteral("/translations/") + apiPathSegment(code), parsePack, query, true);
        const ApiEnvelope<AppTranslationPack> envelope = co_await std::move(fetching);
        received = envelope.data;
    } catch (const AppApiException&) {
        // Nothing is written on this path, so the cached pack stays as it was. Exceptions of other
        // types pass to the caller.
        co_return AppTranslations(code, cachedStrings());
    }
    // An answer without a pack keeps the cached one, which is then stored again with the same
    // content. With neither, nothing is stored and the set for `code` is empty.
    const std::optional<AppTranslationPack> pack = received ? received : cached;
    if (pack) {
        co_await cachePack(*pack);
    }
    co_return AppTranslations(code, pack ? pack->strings : QHash<QString, QString>());
}

QCoro::Task<QList<AppLanguage>> AppTranslationRepository::fetchLanguages() const
{
    const auto self = shared_from_this();
    const std::optional<QList<AppLanguage>> cached = co_await readCachedLanguages();
    std::optional<QList<AppLanguage>> received;
    try {
        auto fetching = api_->getPublic<QList<AppLanguage>>(
            QStringLiteral("/translations/languages"), &parseLanguagesPayload, {}, true);
        const ApiEnvelope<QList<AppLanguage>> envelope = co_await std::move(fetching);
        received = envelope.data;
    } catch (const AppApiException&) {
        // On failure the cached list is returned without being rewritten; with no cache this is
        // just the built-in languages.
        co_return withEnglishFallback(cached);
    }
    // An empty list from the service still counts as received and gives the built-in languages,
    // not the cached list. The merged list is what gets stored, so merging it again after a later
    // read adds nothing.
    const QList<AppLanguage> merged = withEnglishFallback(received ? received : cached);
    co_await cacheLanguages(merged);
    co_return merged;
}

QCoro::Task<std::optional<AppTranslationPack>> AppTranslationRepository::readCachedPack(QString code) const
{
    const std::optional<QString> stored = co_await readSetting(packKey(code));
    const std::optional<Json> value = stored ? json::parse(stored->toUtf8()) : std::nullopt;
    if (!value) {
        co_return std::nullopt;
    }
    try {
        co_return AppTranslationPack::fromJson(*value);
    } catch (const FormatError&) {
        // Valid JSON of the wrong shape is treated like a missing row, so a damaged entry leads to
        // a fresh request without a version instead of an error.
        co_return std::nullopt;
    }
}

QCoro::Task<> AppTranslationRepository::cachePack(AppTranslationPack pack) const
{
    // The storage key comes from the pack's own language, so `locale` has to be right before the
    // pack gets here.
    co_await writeSetting(packKey(pack.locale), QString::fromStdString(json::dump(pack.toJson())));
}

QCoro::Task<std::optional<QList<AppLanguage>>> AppTranslationRepository::readCachedLanguages() const
{
    const std::optional<QString> stored = co_await readSetting(text(languagesKey));
    const std::optional<Json> value = stored ? json::parse(stored->toUtf8()) : std::nullopt;
    // Anything but an array is reported as no cache, unlike parseLanguagesPayload, which would
    // answer with the built-in languages.
    if (!value || !value->is_array()) {
        co_return std::nullopt;
    }
    QList<AppLanguage> languages;
    try {
        for (const Json& entry : *value) {
            languages.append(AppLanguage::fromJson(entry));
        }
    } catch (const FormatError&) {
        // One unreadable entry discards the whole list, so callers never see a cache with gaps.
        co_return std::nullopt;
    }
    co_return languages;
}

QCoro::Task<> AppTranslationRepository::cacheLanguages(QList<AppLanguage> languages) const
{
    // Starting from an explicit array makes an empty list store as [] and not as null, which
    // readCachedLanguages would reject.
    Json list = Json::array();
    for (const AppLanguage& language : languages) {
        list.push_back(language.toJson());
    }
    co_await writeSetting(text(languagesKey), QString::fromStdString(json::dump(list)));
}

QCoro::Task<std::optional<QString>> AppTranslationRepository::readSetting(QString key) const
{
    auto reading = database_->localSettings().select().where(LocalSettings::key.equals(key)).getSingle();
    const std::optional<LocalSetting> row = co_await std::move(reading);
    // nullopt means that there is no row; a row with an empty value gives an empty string.
    co_return row ? std::optional<QString>(row->value) : std::nullopt;
}

// The upsert lets a first write and a later one for the same key take the same path. Key and value
// are taken by value, so the coroutine owns them whatever happens to the caller's strings.
QCoro::Task<> AppTranslationRepository::writeSetting(QString key, QString value) const
{
    auto writing
        = database_->localSettings().upsert(LocalSettingsCompanion::insert(std::move(key), std::move(value)));
    co_await std::move(writing);
}

} // namespace dovrenta
