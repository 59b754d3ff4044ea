#pragma once

#include "features/auth/data/app_user.h"
#include "shared/theme/app_icons.h"

#include <QList>
#include <QString>

namespace dovrenta {

class AppTranslations;

// A place the role navigation offers: the route it goes to, its English label
// (shown translated under "nav."), its icon, and whether the bottom bar draws
// it in a filled pill while it is not selected.
struct NavDestination {
    QString routeName;
    QString label;
    AppIcon icon = AppIcon::dashboard;
    bool emphasized = false;

    bool operator==(const NavDestination&) const = default;
};

// The bottom bar's packing of a long list: the entries in the bar (the last
// one "More" when there is an overflow) and the ones in the More sheet.
struct PackedMobileDestinations {
    QList<NavDestination> primary;
    QList<NavDestination> overflow;
};

// The navigation model shared by the bottom bar and the sidebar: which
// destinations a user's role and permissions offer, how the bar packs them
// and which one stands for the page shown.
namespace RoleNavigation {

// The route name of the More entry.
inline const QString moreRouteName = QStringLiteral("__more__");

// The role's candidate destinations, in order.
QList<NavDestination> candidates(AppRole role);
// The candidates the user may open, each screen once (an agent's own page
// in place of the staff page of the same screen), or the single Profile
// destination when none is left.
QList<NavDestination> visibleDestinations(const AppUser& user);
// The route name of the destination that represents a page's route.
QString highlightedRouteName(const QString& routeName);
// At most four destinations and More when there are six or more; else all.
PackedMobileDestinations packMobileDestinations(
    const QList<NavDestination>& visible, const QString& currentRouteName);
// The selected entry of the bar's primary list.
qsizetype bottomSelectedIndex(const PackedMobileDestinations& packed, const QString& currentRouteName);
// The highlighted destination of the sidebar; -1 on a page that is none of
// them (nothing is lit then).
qsizetype sidebarSelectedIndex(const QList<NavDestination>& visible, const QString& currentRouteName);
// The label shown: the translation under "nav." (More under "nav.more").
QString destinationLabel(const AppTranslations& texts, const NavDestination& destination);

// The display label of a role ("Admin" for the super admin and the admin).
QString roleLabel(AppRole role);
// The same label in the selected language (under "role.", as "role.delivery_agent").
QString roleLabel(const AppTranslations& texts, AppRole role);

} // namespace RoleNavigation

} // namespace dovrenta
