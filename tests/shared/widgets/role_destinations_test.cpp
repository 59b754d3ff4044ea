/*
 * Checks which navigation destinations a user gets and how they are shown. A user built from a
 * role and an optional permission list goes through visibleDestinations, and the resulting list is
 * packed into a bottom bar or matched against a page for the sidebar highlight. The later tests
 * build a real RoleNavigationRail per language and role and measure its labels, so the theme has
 * to be applied to the application first and the rail shown before its geometry is read. That
 * theme belongs to the whole application and carries over from one rail to the next.
 */
#include "core/localization/app_translations.h"
#include "layout_check.h"
#include "shared/router/route_names.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/role_destinations.h"
#include "shared/widgets/role_navigation_rail.h"
#include "support/themed_test.h"
#include "widget_snapshot.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

using namespace RoleNavigation;

// Passing no permissions and passing an empty list mean different things. Without a list the
// role's defaults decide, so a manager sees seven destinations; with an empty list
// hasPermissionList is set and the manager is left with Profile.
AppUser userOf(AppRole role, std::optional<QStringList> permissions = std::nullopt)
{
    AppUser user;
    user.id = QStringLiteral("u1");
    user.role = role;
    user.roleSlugs = { appRoleSlug(role) };
    if (permissions) {
        user.permissions = *permissions;
        user.hasPermissionList = true;
    }
    return user;
}

QStringList labels(const QList<NavDestination>& list)
{
    QStringList result;
    for (const NavDestination& entry : list) {
        result.append(entry.label);
    }
    return result;
}

// An empty text gives a list holding one empty string, not an empty list, so callers must handle
// the empty case themselves.
QStringList split(const char* text)
{
    return QString::fromLatin1(text).split(QLatin1Char(','));
}

TEST(RoleDestinationsTest, BottomBarPacksLongListsAroundThePageShown)
{
    // The bar holds at most five entries. Five or fewer destinations fill it without More, as for
    // the waiter; otherwise four stay and the rest go behind More. For the manager the fourth slot
    // follows the page: on "tables" Tables takes the place of Kitchen, which moves to the head of
    // the overflow. The admin's four stay fixed, so "kitchen" selects More. A page that belongs to
    // no destination selects the first entry, as "help" does for the waiter.
    const struct {
        AppRole role;
        const char* page;
        const char* bar;
        const char* more;
        const char* selected;
    } rows[] = {
        { AppRole::superAdmin, "adminDashboard", "Home,Orders,POS,Deliveries,More",
            "Employees,Kitchen,Tables,Customers,Catalogue,Reports,Expenses,Settings", "Home" },
        { AppRole::admin, "kitchen", "Home,Orders,POS,Deliveries,More",
            "Employees,Kitchen,Tables,Customers,Catalogue,Reports,Expenses,Settings", "More" },
        { AppRole::admin, "agents", "Home,Orders,POS,Deliveries,More",
            "Employees,Kitchen,Tables,Customers,Catalogue,Reports,Expenses,Settings", "More" },
        { AppRole::admin, "admins", "Home,Orders,POS,Deliveries,More",
            "Employees,Kitchen,Tables,Customers,Catalogue,Reports,Expenses,Settings", "Home" },
        { AppRole::admin, "assignAgent", "Home,Orders,POS,Deliveries,More",
            "Employees,Kitchen,Tables,Customers,Catalogue,Reports,Expenses,Settings", "Deliveries" },
        { AppRole::manager, "pos", "Orders,POS,Deliveries,Kitchen,More", "Tables,Catalogue,Reports", "POS" },
        { AppRole::manager, "tables", "Orders,POS,Deliveries,Tables,More", "Kitchen,Catalogue,Reports",
            "Tables" },
        { AppRole::waiter, "customers", "Kitchen,Tables,Orders,Customers,Catalogue", "", "Customers" },
        { AppRole::waiter, "help", "Kitchen,Tables,Orders,Customers,Catalogue", "", "Kitchen" },
        { AppRole::chef, "kitchen", "Kitchen,Catalogue", "", "Kitchen" },
        { AppRole::cleaner, "tables", "Tables", "", "Tables" },
        { AppRole::deliveryAgent, "deliveryOrderStartPhoto", "Home,Orders,Expenses,Route,More",
            "Customers,Menu", "Orders" },
        { AppRole::deliveryAgent, "deliveryRoute", "Home,Orders,Route,Expenses,More", "Customers,Menu",
            "Route" },
    };
    for (const auto& row : rows) {
        const QString page = QString::fromLatin1(row.page);
        const auto packed = packMobileDestinations(visibleDestinations(userOf(row.role)), page);
        const QString context = appRoleSlug(row.role) + u" on " + page;
        EXPECT_EQ(labels(packed.primary), split(row.bar)) << context.toStdString();
        // The empty text is turned into an empty list here because split would return one empty
        // label and the comparison would fail for roles without an overflow.
        EXPECT_EQ(labels(packed.overflow), *row.more ? split(row.more) : QStringList())
            << context.toStdString();
        // value() returns a default entry for an index outside the list, so a wrong index shows up
        // as a label mismatch instead of stopping the run.
        EXPECT_EQ(
            packed.primary.value(bottomSelectedIndex(packed, page)).label, QString::fromLatin1(row.selected))
            << context.toStdString();
    }
}

TEST(RoleDestinationsTest, PermissionsDecideTheListWithProfileAsLastResort)
{
    // The seven are the manager's four bar entries and three overflow entries from the packing
    // test: Orders, POS, Deliveries, Kitchen, Tables, Catalogue and Reports.
    EXPECT_EQ(visibleDestinations(userOf(AppRole::manager)).size(), 7); // no Customers by default
    EXPECT_EQ(
        labels(visibleDestinations(userOf(AppRole::manager, QStringList {}))), QStringList { u"Profile"_qs });
    EXPECT_EQ(
        visibleDestinations(userOf(AppRole::manager, QStringList {})).first().routeName, u"adminProfile");
    // The agent's Menu needs no permission, so an agent never falls back.
    const auto agent = visibleDestinations(userOf(AppRole::deliveryAgent, QStringList {}));
    // This has to be an assertion that ends the test, since first() must not be called on an empty
    // list.
    ASSERT_EQ(agent.size(), 1);
    EXPECT_EQ(agent.first().routeName, u"deliveryProfile");
    EXPECT_EQ(agent.first().label, u"Menu");
    // A super admin holds everything, whatever the record says.
    EXPECT_EQ(visibleDestinations(userOf(AppRole::superAdmin, QStringList {})).size(), 12);
    EXPECT_TRUE(visibleDestinations(userOf(AppRole::admin)).first().routeName == u"adminDashboard");
    // candidates takes a role and no user, so index 11 counts in the role's full list. The agent's
    // visible list is shorter: six entries by default in the packing test.
    EXPECT_TRUE(candidates(AppRole::deliveryAgent).at(11).emphasized);
    // An agent's own customers and reports stand in for the staff pages of the same screens.
    const auto agentPages = visibleDestinations(userOf(AppRole::deliveryAgent,
        QStringList { u"customers.view_delivery"_qs, u"reports.view_shift"_qs, u"expenses.create_own"_qs }));
    QStringList routes;
    for (const NavDestination& entry : agentPages) {
        routes.append(entry.routeName);
    }
    // The three permissions give three pages and the Menu, which needs none, makes the fourth. The
    // order is that of the destinations, not of the permissions: expenses.create_own is passed
    // last, yet its page comes first.
    EXPECT_EQ(routes,
        (QStringList { RouteNames::adminExpenses, RouteNames::deliveryCustomers, RouteNames::deliveryReports,
            RouteNames::deliveryProfile }));
}

TEST(RoleDestinationsTest, SidebarHighlightsTheDestinationOfThePage)
{
    const auto admin = visibleDestinations(userOf(AppRole::admin));
    // Most of these pages are subpages, which light the destination they were reached from.
    // Settings is not matched by prefix: settingsPreferences and settingsRoles light it, while
    // settingsPrinting and settingsKitchens, checked below, light nothing.
    const struct {
        const char* page;
        const char* highlighted;
    } rows[] = {
        { "adminDetails", "Employees" },
        { "receptionistEdit", "Employees" },
        { "settingsPreferences", "Settings" },
        { "settingsRoles", "Settings" },
        { "catalogueItemEdit", "Catalogue" },
        { "adminExpenseCreate", "Expenses" },
        { "customerLocationEdit", "Customers" },
        { "adminMapPicker", "Deliveries" },
        { "adminDashboard", "Home" },
    };
    for (const auto& row : rows) {
        EXPECT_EQ(admin.value(sidebarSelectedIndex(admin, QString::fromLatin1(row.page))).label,
            QString::fromLatin1(row.highlighted))
            << row.page;
    }
    // Pages that are no destination light none, not Home.
    for (const char* page :
        { "settingsPrinting", "settingsKitchens", "help", "adminProfile", "adminProfileEdit" }) {
        // Here the sidebar differs from the bottom bar, where a page without a destination falls
        // back to the first entry: "help" selects Kitchen for the waiter there, but gives -1 here.
        EXPECT_EQ(sidebarSelectedIndex(admin, QString::fromLatin1(page)), -1) << page;
    }
}

TEST(RoleDestinationsTest, LabelsAreTranslatedUnderNav)
{
    const AppTranslations tamil(QStringLiteral("ta"));
    const AppTranslations english(QStringLiteral("en"));
    // On "pos" the admin's bar is Home, Orders, POS, Deliveries, More, which is why indexes 3 and
    // 4 below are Deliveries and More.
    const auto packed
        = packMobileDestinations(visibleDestinations(userOf(AppRole::admin)), QStringLiteral("pos"));
    EXPECT_EQ(destinationLabel(english, packed.primary.at(3)), u"Deliveries");
    EXPECT_EQ(destinationLabel(english, packed.primary.at(4)), u"More");
    // The dash is passed where the English text would normally go, so the expected value cannot
    // turn out to be the English label by way of the fallback.
    EXPECT_EQ(destinationLabel(tamil, packed.primary.at(3)), tamil.t(u"nav.deliveries"_qs, u"-"_qs));
    EXPECT_EQ(destinationLabel(tamil, packed.primary.at(4)), tamil.t(u"nav.more"_qs, u"-"_qs));
    EXPECT_NE(destinationLabel(tamil, packed.primary.at(4)), u"More");
    // Without translations roleLabel gives the English name, which for superAdmin is "Owner" and
    // not the name of the enum value.
    EXPECT_EQ(roleLabel(AppRole::superAdmin), u"Owner");
    EXPECT_EQ(roleLabel(AppRole::tableRunner), u"Table Runner");
}

TEST(RoleDestinationsTest, TheRoleAndTheWorkspaceLineAreShownInTheSelectedLanguage)
{
    struct Row {
        const char* language;
        AppRole role;
        const char* label;
        const char* workspace;
    };
    // The workspace line has its own column because it is not always the role's label with a word
    // added: the Hindi delivery agent's line leaves out the word for agent.
    const Row rows[] {
        { "en", AppRole::superAdmin, "Owner", "Owner workspace" },
        { "en", AppRole::admin, "Admin", "Admin workspace" },
        { "hi", AppRole::superAdmin, "मालिक", "मालिक वर्कस्पेस" },
        { "en", AppRole::tableRunner, "Table Runner", "Table Runner workspace" },
        { "hi", AppRole::admin, "एडमिन", "एडमिन वर्कस्पेस" },
        { "hi", AppRole::manager, "मैनेजर", "मैनेजर वर्कस्पेस" },
        { "hi", AppRole::deliveryAgent, "डिलीवरी एजेंट", "डिलीवरी वर्कस्पेस" },
        { "ml", AppRole::tableRunner, "ടേബിൾ റണ്ണർ",
            "ടേബിൾ റണ്ണർ വർക്ക്‌സ്പേസ്" },
        { "ta", AppRole::waiter, "வெயிட்டர்", "வெயிட்டர் பணியிடம்" },
        { "bn", AppRole::chef, "শেফ", "শেফ ওয়ার্কস্পেস" },
    };
    for (const Row& row : rows) {
        const AppTranslations texts(QString::fromLatin1(row.language));
        // The labels are compared as UTF-8 text, because the expected literals hold scripts that
        // fromLatin1 would garble. That conversion is used for the language code alone, which is
        // plain ASCII.
        EXPECT_EQ(roleLabel(texts, row.role).toStdString(), row.label) << row.language;
        EXPECT_EQ(RoleNavigationRail::workspaceLine(row.role, texts).toStdString(), row.workspace)
            << row.language;
    }
}

// The account button of the sidebar shows the whole name (of two lines at
// most) and role of every user in every language, each on a line more when
// it needs one.
TEST(AccountMenuButtonTest, ShowsTheWholeNameAndRoleInEveryLanguage)
{
    // The theme goes on before a rail is built, as the fonts it sets decide how wide the texts are
    // and where they wrap.
    AppTheme(ThemeBrightness::light).apply(*qApp);
    for (const char* language : { "en", "ml", "hi", "ta", "bn" }) {
        const AppTranslations texts(QString::fromLatin1(language));
        // Walking the enum by number relies on superAdmin being its first value, cleaner its last,
        // and no gaps between them. A role added after cleaner would not be visited.
        for (int role = int(AppRole::superAdmin); role <= int(AppRole::cleaner); ++role) {
            AppUser user = userOf(AppRole(role));
            user.name = role % 2 == 0 ? QStringLiteral("Anil Kumar Nair") : QStringLiteral("Fathima Rahman");
            SCOPED_TRACE(std::string(language) + " " + appRoleSlug(user.role).toStdString());
            RoleNavigationRail rail(user, QString(), false, texts);
            // The rail keeps the width it chose itself and gets a fixed height, so that names wrap
            // as they do in the sidebar.
            rail.resize(rail.width(), 800);
            rail.show();
            // Geometry is read after the window is exposed, because a widget that was never shown
            // may not have been laid out yet.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&rail));
            const auto* shown = rail.accountButton()->findChild<QLabel*>(QStringLiteral("accountRole"));
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->text(), roleLabel(texts, user.role));
            // geometry() is in the coordinates of the label's parent, so this comparison is
            // meaningful as long as the label sits directly in the button.
            EXPECT_TRUE(rail.accountButton()->rect().contains(shown->geometry()));
            const auto* name = rail.accountButton()->findChild<QLabel*>(QStringLiteral("accountName"));
            ASSERT_NE(name, nullptr);
            EXPECT_EQ(name->text(), user.name);
            // Nothing of it is cut, not even on purpose.
            const auto* elided = qobject_cast<const ElidedLabel*>(name);
            // A plain QLabel makes the cast null and passes, as it has no elided state to ask
            // about.
            EXPECT_FALSE(elided != nullptr && elided->isElided());
            EXPECT_TRUE(rail.accountButton()->rect().contains(name->geometry()));
            EXPECT_EQ(test::clippedTextsOf(rail.accountButton()), QStringList());
        }
    }
}

// A long name in two scripts, or one long word, takes at most two lines in
// the account button, cut with an ellipsis and whole in its tooltip, measured
// in the family of its own script; the role stays whole on its own lines
// below it, and nothing runs out of the button: in every language and theme
// font, for a role of one word and one of two.
TEST(AccountMenuButtonTest, ALongNameTakesTwoLinesAtMostAndLeavesTheRoleApart)
{
    const char* const names[] = {
        "Anil Kumar അനിൽ കുമാർ Thiruvananthapuram Nair",
        "கார்த்திகேயன் சுப்பிரமணியன் ராமநாதன் வேலாயுதம் பிள்ளை",
        "Venkatanarasimharajuvaripetaramachandrapuramkottai",
        "সুব্রত চট্টোপাধ্যায় বন্দ্যোপাধ্যায় সেনগুপ্ত রায়চৌধুরী",
    };
    for (const char* language : { "en", "ml", "hi", "ta", "bn" }) {
        const QString code = QString::fromLatin1(language);
        // The language code goes into the theme as well, so each language is measured with its own
        // font and not with the default one.
        AppTheme(ThemeBrightness::light, code).apply(*qApp);
        const AppTranslations texts(code);
        for (const AppRole role : { AppRole::superAdmin, AppRole::deliveryAgent }) {
            for (const char* name : names) {
                AppUser user = userOf(role);
                user.name = QString::fromUtf8(name);
                SCOPED_TRACE(std::string(language) + " " + appRoleSlug(role).toStdString() + " " + name);
                RoleNavigationRail rail(user, QString(), false, texts);
                rail.resize(rail.width(), 800);
                rail.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&rail));
                test::settleLayouts();
                AccountMenuButton* button = rail.accountButton();
                const auto* shown = button->findChild<ElidedLabel*>(QStringLiteral("accountName"));
                ASSERT_NE(shown, nullptr);
                const auto* roleLine = button->findChild<QLabel*>(QStringLiteral("accountRole"));
                ASSERT_NE(roleLine, nullptr);
                // The lines are asked for at the width inside the margins, the same width that
                // each line is measured against below.
                const QStringList lines = shown->shownLines(shown->contentsRect().width());
                EXPECT_LE(lines.size(), 2);
                // Measured in the family that draws the name's script.
                EXPECT_EQ(
                    shown->font().families(), textFontFamilies(user.name, QApplication::font().families()));
                const int lineHeight = QFontMetrics(shown->font()).lineSpacing();
                // The label must be tall enough for the lines it draws: two lines with a spacing
                // of 20 px need at least 40 px.
                EXPECT_GE(shown->height(), int(lines.size()) * lineHeight);
                for (const QString& line : lines) {
                    EXPECT_LE(
                        QFontMetrics(shown->font()).horizontalAdvance(line), shown->contentsRect().width())
                        << line.toStdString();
                }
                // Whether a name is cut depends on the font and the width, so the ellipsis, the
                // two full lines and the tooltip are required just when the label reports a cut.
                if (shown->isElided()) {
                    EXPECT_EQ(lines.size(), 2);
                    EXPECT_TRUE(lines.back().endsWith(u'…'));
                    EXPECT_EQ(shown->toolTip(), user.name);
                }
                EXPECT_TRUE(button->rect().contains(shown->geometry()));
                EXPECT_TRUE(button->rect().contains(roleLine->geometry()));
                // QRect::bottom() is the last row inside the rectangle. A name at y 10 with a
                // height of 40 ends at 49, and a role line right below it starts at 50.
                EXPECT_LE(shown->geometry().bottom(), roleLine->geometry().top());
                EXPECT_EQ(test::clippedTextsOf(button), QStringList());
                EXPECT_EQ(test::overlapsOf(button), QStringList());
            }
        }
    }
    // The loop ends with the Bengali theme on the application, so the default light theme is put
    // back for the tests that follow.
    AppTheme(ThemeBrightness::light).apply(*qApp);
}

using SidebarTest = test::ThemedTest;

// The sidebar of a window 640 px high shows its workspace line and the label
// of every destination whole, for every role in every language with its own
// font, also where the owner's destinations scroll.
TEST_F(SidebarTest, ShowsItsWorkspaceLineAndEveryLabelWholeInEveryLanguage)
{
    for (const char* language : { "en", "ml", "hi", "ta", "bn" }) {
        const QString code = QString::fromLatin1(language);
        AppTheme(ThemeBrightness::light, code).apply(*qApp);
        const AppTranslations texts(code);
        for (int role = int(AppRole::superAdmin); role <= int(AppRole::cleaner); ++role) {
            const AppUser user = userOf(AppRole(role));
            SCOPED_TRACE(std::string(language) + " " + appRoleSlug(user.role).toStdString());
            RoleNavigationRail rail(user, QString(), false, texts);
            rail.resize(rail.width(), 640);
            rail.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&rail));
            test::settleLayouts();
            const auto* workspace = rail.findChild<QLabel*>(QStringLiteral("workspaceLine"));
            ASSERT_NE(workspace, nullptr);
            // The rectangle is as wide as the label and far taller than the text needs. Word wrap
            // does not break inside a word, so a word wider than the label makes the result wider
            // than the rectangle, which the width check catches; too many lines fail the height
            // check.
            const QRect needed = QFontMetrics(workspace->font())
                                     .boundingRect(QRect(0, 0, workspace->width(), 1000), Qt::TextWordWrap,
                                         workspace->text());
            EXPECT_LE(needed.width(), workspace->width()) << workspace->text().toStdString();
            EXPECT_LE(needed.height(), workspace->height()) << workspace->text().toStdString();
            for (const SidebarDestinationButton* button : rail.destinationButtons()) {
                EXPECT_TRUE(button->showsWholeLabel()) << button->text().toStdString();
            }
            EXPECT_EQ(test::clippedTextsOf(&rail), QStringList());
            // The owner has the longest list, twelve destinations, so this is the role for which
            // the 640 px are expected to be too short.
            if (user.role == AppRole::superAdmin) {
                // The language code is part of the name so that the five pictures do not overwrite
                // each other.
                EXPECT_FALSE(test::saveWidgetPng(&rail, u"sidebar_owner_"_qs + code).isEmpty());
                EXPECT_TRUE(rail.findChild<QScrollArea*>()->verticalScrollBar()->isVisible())
                    << "the owner's destinations scroll";
            }
        }
    }
}

} // namespace
} // namespace dovrenta
