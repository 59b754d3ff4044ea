#pragma once

#include "shared/theme/theme_colors.h"

#include <QIcon>
#include <QPixmap>

namespace dovrenta {

// The application's own icon image (512 px), shown where no restaurant logo is.
inline constexpr char appIconResourcePath[] = ":/assets/branding/app_icon.png";

// The application's line icons (24 px grid, one colour). Each is drawn from its
// SVG at the size asked for, so it stays crisp at any size and pixel ratio.
enum class AppIcon {
    accountCircle,
    add,
    arrowBack,
    article,
    barChart,
    calendar,
    check,
    checkCircle,
    checklist,
    cleaning,
    creditCard,
    chevronLeft,
    chevronRight,
    close,
    cloudDone,
    cloudOff,
    cloudUpload,
    construction,
    copy,
    dashboard,
    deliveryTruck,
    edit,
    error,
    expandLess,
    expandMore,
    filter,
    filterOff,
    groups,
    helpOutline,
    history,
    home,
    image,
    inbox,
    info,
    kitchen,
    language,
    location,
    lock,
    logout,
    mailOpen,
    menu,
    menuBook,
    message,
    minimize,
    moreHorizontal,
    notifications,
    openInFull,
    openInNew,
    payments,
    people,
    person,
    personSearch,
    phone,
    pointOfSale,
    print,
    qrCode,
    receiptLong,
    refresh,
    remove,
    restaurantMenu,
    route,
    save,
    search,
    seat,
    send,
    searchOff,
    settings,
    shield,
    sort,
    split,
    sync,
    syncProblem,
    tableRestaurant,
    trash,
    verifiedUser,
    wallet,
    warning,
    wifiOff,
};

class AppIcons {
public:
    // The icon drawn in a fixed colour.
    static QIcon icon(AppIcon icon, const QColor& color);

    // The icon drawn in a colour role of the theme in force when it is painted,
    // so it follows a switch between light and dark:
    //   AppIcons::icon(AppIcon::home, &ThemeColors::onSurfaceVariant)
    static QIcon icon(AppIcon icon, QColor ThemeColors::*role);

    // One rendering of the icon: `size` logical pixels at `devicePixelRatio`.
    static QPixmap pixmap(AppIcon icon, const QColor& color, int size, qreal devicePixelRatio = 1.0);

    // The icon's SVG resource.
    static QString resourcePath(AppIcon icon);
};

} // namespace dovrenta
