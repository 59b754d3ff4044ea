#pragma once

#include "core/state/providers.h"
#include "shared/theme/theme_mode.h"

#include <QCoroTask>

#include <memory>

namespace dovrenta {

class LocalDatabase;

// Keeps the user's theme mode in the local settings of the current database,
// so each restaurant's database has its own choice; sign-out keeps it.
class ThemeModeRepository {
public:
    // The local_settings key of the stored mode.
    static constexpr char settingsKey[] = "theme_mode";

    explicit ThemeModeRepository(std::shared_ptr<LocalDatabase> database);

    // The stored mode now and again after every change of its row; system while
    // there is no row or its text is not one of the three.
    Stream<ThemeMode> watchMode() const;

    // Stores the mode's text, replacing the earlier one.
    QCoro::Task<> setMode(ThemeMode mode) const;

private:
    std::shared_ptr<LocalDatabase> database_;
};

// The repository over the current local database; rebuilt with it (a change
// of restaurant), so the mode follows that database's choice.
extern const Provider<std::shared_ptr<ThemeModeRepository>> themeModeRepositoryProvider;

// The stored mode, live. While it loads or has failed the application uses
// the system mode.
extern const StreamProvider<ThemeMode> themeModeProvider;

} // namespace dovrenta
