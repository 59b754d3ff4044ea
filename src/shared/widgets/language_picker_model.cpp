#include "shared/widgets/language_picker_model.h"

#include "core/localization/app_localization_providers.h"

namespace dovrenta {

LanguagePickerModel languagePickerModel(ProviderContainer& container)
{
    LanguagePickerModel model;
    model.texts = container.read(activeTranslationsProvider);
    const auto selected = container.read(selectedLocaleCodeProvider);
    model.selectedCode
        = selected.hasValue() && !selected.isLoading() ? selected.value() : QStringLiteral("en");
    const auto languages = container.read(availableAppLanguagesProvider);
    model.loading = languages.isLoading();
    if (languages.hasValue() && !languages.isLoading()) {
        model.options = withEnglishFallback(languages.value());
    }
    model.choose = [&container](QString code) -> QCoro::Task<> {
        const auto repository = container.read(appTranslationRepositoryProvider);
        auto selecting = repository->selectLocale(code);
        co_await std::move(selecting);
        container.invalidate(appTranslationsProvider);
        auto loading = repository->loadTranslations(code);
        co_await std::move(loading);
    };
    return model;
}

} // namespace dovrenta
