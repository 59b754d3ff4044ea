#include "features/help/data/help_access_filter.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

AppUser userWith(QStringList permissions)
{
    return {
        .id = "u1", .role = AppRole::waiter, .permissions = std::move(permissions), .hasPermissionList = true
    };
}

HelpDocsCatalog catalog()
{
    HelpDocsCatalog catalog;
    catalog.categories = { { .id = "counter" }, { .id = "kitchen" }, { .id = "general" } };
    HelpArticle both { .id = "both", .categoryId = "kitchen", .relatedRouteNames = { "pos", "kitchen" } };
    both.steps = { { .title = "At the counter", .routeName = "pos" }, { .title = "Anywhere" },
        { .title = "In the kitchen", .routeName = "kitchen" } };
    both.actions
        = { { .label = "Open POS", .routeName = "pos" }, { .label = "Read more", .articleId = "general" } };
    catalog.articles
        = { both, { .id = "counter-only", .categoryId = "counter", .relatedRouteNames = { "pos" } },
              { .id = "general", .categoryId = "general" },
              { .id = "unguarded", .categoryId = "general", .relatedRouteNames = { "help" } } };
    return catalog;
}

QStringList ids(const QList<HelpArticle>& articles)
{
    QStringList result;
    for (const HelpArticle& article : articles) {
        result << article.id;
    }
    return result;
}

QStringList ids(const QList<HelpCategory>& categories)
{
    QStringList result;
    for (const HelpCategory& category : categories) {
        result << category.id;
    }
    return result;
}

TEST(HelpAccessFilterTest, ShowsWhatEachUserMayOpen)
{
    struct Case {
        const char* who;
        std::optional<AppUser> user;
        QStringList articles;
        QStringList categories;
        QList<bool> steps;
        QList<bool> actions;
        bool limited;
    };
    const Case cases[] = {
        { "chef", userWith({ "kitchen.view" }), { "both", "general", "unguarded" }, { "kitchen", "general" },
            { false, true, true }, { false, true }, true },
        { "cashier", userWith({ "pos.access" }), { "both", "counter-only", "general", "unguarded" },
            { "counter", "kitchen", "general" }, { true, true, false }, { true, true }, true },
        { "manager", userWith({ "pos.access", "kitchen.view" }),
            { "both", "counter-only", "general", "unguarded" }, { "counter", "kitchen", "general" },
            { true, true, true }, { true, true }, false },
        { "nobody signed in", std::nullopt, { "general" }, { "general" }, { false, true, false },
            { false, true }, false },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.who);
        const HelpAccessFilter filter(catalog(), test.user);
        const HelpDocsCatalog visible = filter.visibleCatalog();
        EXPECT_EQ(ids(visible.articles), test.articles);
        EXPECT_EQ(ids(visible.categories), test.categories);
        const HelpDocsCatalog all = catalog();
        const HelpArticle& both = all.articles.first();
        QList<bool> steps;
        for (const HelpTutorialStep& step : both.steps) {
            steps << filter.canShowStep(step);
        }
        EXPECT_EQ(steps, test.steps);
        QList<bool> actions;
        for (const HelpRelatedAction& action : both.actions) {
            actions << filter.canShowAction(action);
        }
        EXPECT_EQ(actions, test.actions);
        EXPECT_EQ(filter.hasLimitedAccess(both), test.limited);
        EXPECT_FALSE(filter.hasLimitedAccess(*all.articleById("general")));
    }
}

} // namespace
} // namespace dovrenta
