#pragma once

#include "core/localization/app_language.h"
#include "core/localization/app_locale.h"
#include "core/localization/app_translation_repository.h"
#include "core/localization/app_translations.h"
#include "core/state/providers.h"

#include <functional>
#include <memory>

namespace dovrenta {

// The repository over the current restaurant's local database and API client;
// rebuilt whenever either changes.
extern const Provider<std::shared_ptr<AppTranslationRepository>> appTranslationRepositoryProvider;

// The selected language code, from the settings table of the current database.
extern const StreamProvider<QString> selectedLocaleCodeProvider;

// The texts loaded for the selected code; loaded again when the code or the
// repository changes, and when invalidated.
extern const FutureProvider<AppTranslations> appTranslationsProvider;

// The selectable languages; fetched again when the repository changes, and when invalidated.
extern const FutureProvider<QList<AppLanguage>> availableAppLanguagesProvider;

// The interface locale of the selected code; "en" while the code is not known
// or its stream failed.
extern const Provider<AppLocale> appLocaleProvider;

// en, ml, hi, ta, bn, and the selected locale when it is none of them.
extern const Provider<QList<AppLocale>> appSupportedLocalesProvider;

// The set the screens look texts up in: the loaded texts when they belong to
// the selected code, else an empty set of that code (built-in texts and
// fallbacks), so that a change of language never shows the previous
// language's pack. Without a selected code the language is "en".
extern const Provider<AppTranslations> activeTranslationsProvider;

// A screen's access to the texts, through its ConsumerScope.
class AppLocalizationRef {
public:
    explicit AppLocalizationRef(ConsumerScope& scope)
        : scope_(scope)
    { }

    // The set to use now; `onChange` gets the new set whenever the selected
    // language or its loaded texts change, while the scope lives. Screens that
    // show many texts take the set once and look each up with t().
    AppTranslations watchTranslations(std::function<void(const AppTranslations&)> onChange) const;

    // The text for `key` now (`fallback` when no language has one); `onChange`
    // gets the text again whenever the set changes.
    QString tr(
        const QString& key, const QString& fallback, std::function<void(const QString&)> onChange) const;

private:
    ConsumerScope& scope_;
};

// The set to use, read once from `container` without subscribing: for
// dialogs, sheets, toasts and code that has no scope of its own.
AppTranslations translationsFromContext(ProviderContainer& container);

// The text for `key` in that set; fixed at the moment of the call.
QString trFromContext(ProviderContainer& container, const QString& key, const QString& fallback);

} // namespace dovrenta
