#pragma once

#include "features/auth/data/app_user.h"
#include "shared/theme/app_icons.h"

#include <QList>
#include <QString>

namespace dovrenta {

// A shortcut of the profile page to another screen.
struct ProfileShortcut {
    QString titleKey;
    QString title;
    QString subtitleKey;
    QString subtitle;
    QString routeName;
    AppIcon icon;

    bool operator==(const ProfileShortcut&) const = default;
};

// The shortcuts of the user's role that lead to a page the router's guard
// opens for the user, in the order they are shown.
QList<ProfileShortcut> profileShortcuts(const AppUser& user);

} // namespace dovrenta
