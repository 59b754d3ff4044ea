/*
 * Decides what of a help catalogue one user may see, by asking AppAccess about the routes that
 * articles, steps and actions name. The route checks all end in passes. The catalogue and the user
 * are taken over at construction and only read afterwards, and visibleCatalog builds a reduced
 * copy.
 */
#include "features/help/data/help_access_filter.h"

#include "core/security/app_access.h"

#include <algorithm>

namespace dovrenta {

HelpAccessFilter::HelpAccessFilter(HelpDocsCatalog catalog, std::optional<AppUser> user)
    : catalog_(std::move(catalog))
    , user_(std::move(user))
{ }

// No route means there is nothing to check; a named route needs a signed-in user.
bool HelpAccessFilter::passes(const std::optional<QString>& routeName) const
{
    if (!routeName) {
        return true;
    }
    return user_ && AppAccess::canOpenRoute(*user_, routeName);
}

bool HelpAccessFilter::canShowArticle(const HelpArticle& article) const
{
    const QStringList& routes = article.relatedRouteNames;
    return routes.isEmpty() || std::any_of(routes.cbegin(), routes.cend(), [this](const QString& route) {
        return passes(route);
    });
}

bool HelpAccessFilter::canShowStep(const HelpTutorialStep& step) const
{
    return passes(step.routeName);
}

bool HelpAccessFilter::canShowAction(const HelpRelatedAction& action) const
{
    return passes(action.routeName);
}

// An article with two routes of which one may be opened is shown and also counts as limited, since
// one failing route, step or action is enough.
bool HelpAccessFilter::hasLimitedAccess(const HelpArticle& article) const
{
    if (!user_) {
        return false;
    }
    const auto fails = [](const auto& range, const auto& check) {
        return std::any_of(range.cbegin(), range.cend(), [&](const auto& item) { return !check(item); });
    };
    return fails(article.relatedRouteNames, [this](const QString& route) { return passes(route); })
        || fails(article.steps, [this](const HelpTutorialStep& step) { return canShowStep(step); })
        || fails(article.actions, [this](const HelpRelatedAction& action) { return canShowAction(action); });
}

HelpDocsCatalog HelpAccessFilter::visibleCatalog() const
{
    HelpDocsCatalog visible { .version = catalog_.version, .locale = catalog_.locale };
    for (const HelpArticle& article : catalog_.articles) {
        if (canShowArticle(article)) {
            visible.articles.append(article);
        }
    }
    // Runs after the articles are chosen, so a category left without a visible one is dropped.
    for (const HelpCategory& category : catalog_.categories) {
        if (std::any_of(visible.articles.cbegin(), visible.articles.cend(),
                [&category](const HelpArticle& article) { return article.categoryId == category.id; })) {
            visible.categories.append(category);
        }
    }
    return visible;
}

} // namespace dovrenta
