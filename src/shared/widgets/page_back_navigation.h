#pragma once

#include "features/auth/data/app_user.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace dovrenta {

// The rules of Back in the page frame.
namespace PageBackNavigation {

// The 28 route names on which the platform's back request goes home, or
// offers to exit on the home route itself.
bool isRootTab(const QString& routeName);

// Where Back goes from a path when nothing can be popped and the page names
// no back route: the list page of the first matching prefix, else "login".
QString routeForPath(const QString& path);

// What the platform's back request does on a page.
enum class SystemBack { goBack, goHome, exitHint, closeApplication, nothing };

// `lastPress` is the moment of the last back request that showed the exit
// hint; a second one at most 2 s after it closes the application.
SystemBack systemBackAction(bool showBack, const std::optional<QString>& currentRouteName,
    const std::optional<AppUser>& user, const std::optional<QDateTime>& lastPress, const QDateTime& now);

inline constexpr qint64 exitWindowMs = 2000;

} // namespace PageBackNavigation

} // namespace dovrenta
