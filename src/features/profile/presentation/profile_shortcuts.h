#pragma once

#include "features/auth/data/app_role.h"
#include "shared/theme/app_icons.h"

#include <QList>
#include <QString>

namespace dovrenta {

// A shortcut of the profile page to another screen, chosen by the role alone.
struct ProfileShortcut {
    QString titleKey;
    QString title;
    QString subtitleKey;
    QString subtitle;
    QString routeName;
    AppIcon icon;

    bool operator==(const ProfileShortcut&) const = default;
};

// The shortcuts of `role`, in the order they are shown.
QList<ProfileShortcut> profileShortcuts(AppRole role);

} // namespace dovrenta
