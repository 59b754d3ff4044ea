/*
 * Checks that the route list and the tables keyed by route name agree: names are unique, and
 * titles and feature screens belong to routes that open a screen.
 */
#include "app/feature_screens.h"
#include "app/route_screens.h"
#include "shared/router/app_routes.h"

#include <QSet>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

// The names of the routes that open a screen (every route but the redirects).
QSet<QString> screenRouteNames()
{
    QSet<QString> names;
    for (const AppRoute& route : appRoutes()) {
        if (!route.redirectTo) {
            names.insert(route.name);
        }
    }
    return names;
}

TEST(RouteTablesTest, EveryRouteHasItsOwnName)
{
    QSet<QString> names;
    for (const AppRoute& route : appRoutes()) {
        EXPECT_FALSE(names.contains(route.name)) << route.name.toStdString();
        names.insert(route.name);
        // Compares addresses: the lookup must return the entry of appRoutes() itself, not a copy.
        EXPECT_EQ(findAppRoute(route.name), &route) << route.name.toStdString();
    }
    // Adding or removing a route means changing this number.
    EXPECT_EQ(names.size(), 75);
}

TEST(RouteTablesTest, TheScreenTablesNameOnlyScreenRoutes)
{
    const QSet<QString> screens = screenRouteNames();
    const QStringList titled = titledRouteNames();
    for (const QString& name : titled) {
        EXPECT_TRUE(screens.contains(name)) << "title of no screen route: " << name.toStdString();
    }
    // Every screen route has its page title.
    EXPECT_EQ(QSet<QString>(titled.cbegin(), titled.cend()), screens);
    // A subset is enough here: unlike the titles, feature screens need not cover all the screen
    // routes.
    for (const QString& name : featureScreenRouteNames()) {
        EXPECT_TRUE(screens.contains(name)) << "screen of no screen route: " << name.toStdString();
    }
}

} // namespace
} // namespace dovrenta
