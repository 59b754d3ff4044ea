#pragma once

#include "core/localization/app_language.h"
#include "core/localization/app_translation_pack.h"
#include "core/localization/app_translations.h"
#include "core/state/stream.h"

#include <QCoroTask>

#include <memory>
#include <optional>

namespace dovrenta {

class ApiClient;
class LocalDatabase;

// The user's language and the texts and languages the service supplies, kept
// in the current restaurant's settings table: the selected code, the last
// language list and the last pack of each language. Service calls are silent
// and fall back to what is stored, then to the built-in languages and texts;
// English is never requested.
class AppTranslationRepository : public std::enable_shared_from_this<AppTranslationRepository> {
public:
    static constexpr char selectedLocaleKey[] = "translation_selected_locale";
    static constexpr char languagesKey[] = "translation_languages";
    static constexpr char packKeyPrefix[] = "translation_pack_";

    // Always made with std::make_shared: calls under way keep it alive.
    AppTranslationRepository(std::shared_ptr<LocalDatabase> database, std::shared_ptr<ApiClient> api);

    // The selected code, trimmed ("en" when none or blank), again on every change.
    Stream<QString> watchSelectedLocale() const;
    // Stores the code as given.
    QCoro::Task<> selectLocale(QString code) const;

    // The texts of `code`: the service's newest pack (sent with the stored
    // pack's version), else the stored pack, else none. Only failures of the
    // local database reach the caller.
    QCoro::Task<AppTranslations> loadTranslations(QString code) const;

    // The service's languages, else the stored list, merged with the built-in
    // languages. Only failures of the local database reach the caller.
    QCoro::Task<QList<AppLanguage>> fetchLanguages() const;

private:
    QCoro::Task<std::optional<AppTranslationPack>> readCachedPack(QString code) const;
    QCoro::Task<> cachePack(AppTranslationPack pack) const;
    QCoro::Task<std::optional<QList<AppLanguage>>> readCachedLanguages() const;
    QCoro::Task<> cacheLanguages(QList<AppLanguage> languages) const;
    QCoro::Task<std::optional<QString>> readSetting(QString key) const;
    QCoro::Task<> writeSetting(QString key, QString value) const;

    std::shared_ptr<LocalDatabase> database_;
    std::shared_ptr<ApiClient> api_;
};

} // namespace dovrenta
