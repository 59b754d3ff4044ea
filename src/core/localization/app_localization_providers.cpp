/*
 * Connects the translation repository to the providers that screens follow. The repository's
 * stream yields the selected code, which drives both the interface locale and the loading of
 * texts. activeTranslationsProvider joins the code and the loaded texts into one set, and tr and
 * the context functions look their keys up in it. A new database or API client replaces the
 * repository, and the stream and both loads start again from the new one.
 */
#include "core/localization/app_localization_providers.h"

#include "core/api/api_client_provider.h"
#include "core/database/local_database_provider.h"

namespace dovrenta {

namespace {

// The code once the stream has one and has not failed.
std::optional<QString> knownCode(const AsyncValue<QString>& selected)
{
    // An error outweighs a value that is still present, so callers treat the code as unknown and
    // use their own fallback.
    if (selected.hasError() || !selected.hasValue()) {
        return std::nullopt;
    }
    return selected.value();
}

} // namespace

const Provider<std::shared_ptr<AppTranslationRepository>> appTranslationRepositoryProvider {
    "appTranslationRepositoryProvider",
    [](Ref& ref) {
        return std::make_shared<AppTranslationRepository>(
            ref.watch(localDatabaseProvider), ref.watch(apiClientProvider));
    }
};

const StreamProvider<QString> selectedLocaleCodeProvider { "selectedLocaleCodeProvider",
    [](Ref& ref) { return ref.watch(appTranslationRepositoryProvider)->watchSelectedLocale(); } };

const FutureProvider<AppTranslations> appTranslationsProvider { "appTranslationsProvider",
    [](Ref& ref) -> QCoro::Task<AppTranslations> {
        // Watched before the first co_await, so the dependency exists before the run can suspend.
        // The local shared_ptr keeps the repository alive until the load has finished.
        const auto repository = ref.watch(appTranslationRepositoryProvider);
        // Rebuilt when the settled code changes; until the stream has a code
        // this run waits for it (and ends when that code rebuilds it).
        std::optional<QString> code = ref.watch(selectedLocaleCodeProvider.select(
            [](const AsyncValue<QString>& selected) -> std::optional<QString> {
                // While the stream is loading this gives nullopt even if an older code is still
                // there, so no load starts for a code that may be about to change.
                return selected.isLoading() ? std::nullopt : knownCode(selected);
            }));
        // Both a loading and a failed stream arrive here without a code; awaiting the stream's
        // future settles which it is.
        if (!code) {
            code = co_await ref.future(selectedLocaleCodeProvider);
        }
        co_return co_await repository->loadTranslations(*code);
    } };

const FutureProvider<QList<AppLanguage>> availableAppLanguagesProvider { "availableAppLanguagesProvider",
    [](Ref& ref) -> QCoro::Task<QList<AppLanguage>> {
        const auto repository = ref.watch(appTranslationRepositoryProvider);
        co_return co_await repository->fetchLanguages();
    } };

const Provider<AppLocale> appLocaleProvider { "appLocaleProvider",
    [](Ref& ref) {
        return localeFromCode(
            knownCode(ref.watch(selectedLocaleCodeProvider)).value_or(QStringLiteral("en")));
    } };

const Provider<QList<AppLocale>> appSupportedLocalesProvider { "appSupportedLocalesProvider",
    [](Ref& ref) { return supportedLocales(ref.watch(appLocaleProvider)); } };

const Provider<AppTranslations> activeTranslationsProvider { "activeTranslationsProvider",
    [](Ref& ref) {
        const std::optional<QString> selected = knownCode(ref.watch(selectedLocaleCodeProvider));
        const AsyncValue<AppTranslations> loaded = ref.watch(appTranslationsProvider);
        std::optional<AppTranslations> set;
        // A failed load counts as no set, even if it still holds texts from an earlier run.
        if (!loaded.hasError() && loaded.hasValue()) {
            set = loaded.value();
        }
        // Right after a switch from "ml" to "hi", `set` can still hold the Malayalam texts.
        // Passing the selected code along lets forSelection see that they do not belong to it.
        return AppTranslations::forSelection(selected, set);
    } };

AppTranslations AppLocalizationRef::watchTranslations(
    std::function<void(const AppTranslations&)> onChange) const
{
    return scope_.watch(activeTranslationsProvider, std::move(onChange));
}

QString AppLocalizationRef::tr(
    const QString& key, const QString& fallback, std::function<void(const QString&)> onChange) const
{
    // The callback runs after this call has returned, so it owns copies of the key and the
    // fallback. `onChange` is called without a check and must not be empty. The text returned now
    // is looked up in the set that watchTranslations hands back.
    return watchTranslations([key, fallback, onChange = std::move(onChange)](const AppTranslations& texts) {
        onChange(texts.t(key, fallback));
    }).t(key, fallback);
}

AppTranslations translationsFromContext(ProviderContainer& container)
{
    return container.read(activeTranslationsProvider);
}

// Reads the set again on each call; code that needs several texts from the same set should take
// translationsFromContext once and use t() on it.
QString trFromContext(ProviderContainer& container, const QString& key, const QString& fallback)
{
    return translationsFromContext(container).t(key, fallback);
}

} // namespace dovrenta
