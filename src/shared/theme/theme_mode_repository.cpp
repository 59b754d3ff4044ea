#include "shared/theme/theme_mode_repository.h"

#include "core/database/local_database_provider.h"

namespace dovrenta {

namespace {

QString key()
{
    return QString::fromLatin1(ThemeModeRepository::settingsKey);
}

} // namespace

ThemeModeRepository::ThemeModeRepository(std::shared_ptr<LocalDatabase> database)
    : database_(std::move(database))
{ }

Stream<ThemeMode> ThemeModeRepository::watchMode() const
{
    return database_->localSettings()
        .select()
        .where(LocalSettings::key.equals(key()))
        .streamSingle()
        .map([](const std::optional<LocalSetting>& row) {
            return themeModeFromStoredText(row ? row->value : QString());
        });
}

QCoro::Task<> ThemeModeRepository::setMode(ThemeMode mode) const
{
    auto written
        = database_->localSettings().upsert(LocalSettingsCompanion::insert(key(), themeModeStoredText(mode)));
    co_await std::move(written);
}

const Provider<std::shared_ptr<ThemeModeRepository>> themeModeRepositoryProvider {
    "themeModeRepositoryProvider",
    [](Ref& ref) { return std::make_shared<ThemeModeRepository>(ref.watch(localDatabaseProvider)); }
};

const StreamProvider<ThemeMode> themeModeProvider { "themeModeProvider",
    [](Ref& ref) { return ref.watch(themeModeRepositoryProvider)->watchMode(); } };

} // namespace dovrenta
