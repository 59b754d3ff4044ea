#pragma once

#include "app/theme/theme_mode.h"
#include "core/state/stream.h"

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

} // namespace dovrenta
