/*
 * Binds the theme mode to one row of the local settings table. Reads go through watchMode, which
 * turns a database watch into a stream, and setMode only writes the row: the new mode comes back
 * to listeners through that watch, not from setMode itself. The two providers at the end rebuild
 * the repository and its stream when the database provider changes.
 */
#include "app/theme/theme_mode_repository.h"

#include "core/database/local_database_provider.h"

namespace dovrenta {

namespace {

QString key()
{
    return QString::fromLatin1(ThemeModeRepository::settingsKey);
}

} // namespace

ThemeModeRepository::ThemeModeRepository(std::shared_ptr<LocalDatabase> database) : database_(std::move(database)) {}

Stream<ThemeMode> ThemeModeRepository::watchMode() const
{
    StreamController<ThemeMode> controller;
    // Made empty here so both callbacks share it: listening fills it in, cancelling ends the query
    // through it.
    auto watch = std::make_shared<sql::Subscription>();
    // The query runs from the first listen until the listener cancels.
    controller.onListen([database = database_, controller, watch] {
        *watch = database->localSettings()
                     .select()
                     .where(LocalSettings::key.equals(key()))
                     .watchSingle(
                         [controller](const std::optional<LocalSetting>& row) {
                             // Without a row the empty string goes through the same parser as
                             // unknown text.
                             controller.add(themeModeFromStoredText(row ? row->value : QString()));
                         },
                         [controller](const std::exception_ptr& error) { controller.addError(error); });
    });
    controller.onCancel([watch] { watch->cancel(); });
    return controller.stream();
}

QCoro::Task<> ThemeModeRepository::setMode(ThemeMode mode) const
{
    auto written = database_->localSettings().upsert(LocalSettingsCompanion::insert(key(), themeModeStoredText(mode)));
    co_await std::move(written);
}

const Provider<std::shared_ptr<ThemeModeRepository>> themeModeRepositoryProvider{
    "themeModeRepositoryProvider",
    [](Ref& ref) { return std::make_shared<ThemeModeRepository>(ref.watch(localDatabaseProvider)); }};

const StreamProvider<ThemeMode> themeModeProvider{
    "themeModeProvider", [](Ref& ref) { return ref.watch(themeModeRepositoryProvider)->watchMode(); }};

} // namespace dovrenta
