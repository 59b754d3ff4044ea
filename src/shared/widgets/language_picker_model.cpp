/*
 * Takes a snapshot of the container's language state for the picker and adds two callbacks that
 * use the container again when called. Both hold it by reference, so it must outlive the model and
 * the tasks they start.
 */
#include "shared/widgets/language_picker_model.h"

#include "core/localization/app_localization_providers.h"

namespace dovrenta {

namespace {

// The service's languages once they have arrived, merged with the built-in ones.
QCoro::Task<QList<AppLanguage>> arrivedLanguages(ProviderContainer& container)
{
    auto arriving = container.future(availableAppLanguagesProvider);
    const QList<AppLanguage> languages = co_await std::move(arriving);
    co_return withEnglishFallback(languages);
}

} // namespace

LanguagePickerModel languagePickerModel(ProviderContainer& container)
{
    LanguagePickerModel model;
    model.texts = container.read(activeTranslationsProvider);
    const auto selected = container.read(selectedLocaleCodeProvider);
    // A choice still loading counts as "en", even when it already holds a value.
    model.selectedCode
        = selected.hasValue() && !selected.isLoading() ? selected.value() : QStringLiteral("en");
    const auto languages = container.read(availableAppLanguagesProvider);
    model.loading = languages.isLoading();
    model.arrivingOptions = [&container] { return arrivedLanguages(container); };
    if (languages.hasValue() && !languages.isLoading()) {
        model.options = withEnglishFallback(languages.value());
    }
    // After a suspension the coroutine still reads its capture from the closure, so the
    // std::function must live until the task ends.
    model.choose = [&container](QString code) -> QCoro::Task<> {
        const auto repository = container.read(appTranslationRepositoryProvider);
        auto selecting = repository->selectLocale(code);
        co_await std::move(selecting);
        // Comes after the store: if that throws, the texts are not invalidated.
        container.invalidate(appTranslationsProvider);
        auto loading = repository->loadTranslations(code);
        co_await std::move(loading);
    };
    return model;
}

} // namespace dovrenta
