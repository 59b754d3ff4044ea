/*
 * Keeps the help session as one value that is replaced as a whole: each action copies the state,
 * changes the copy and hands it to setState once. Opening for a screen sets the route and title
 * and, unless restoring, searches for an article to select. A new query or category drops the
 * selection, and a sign-out closes the session.
 */
#include "features/help/presentation/help_docs_session.h"

#include "features/auth/application/auth_controller.h"
#include "features/help/data/built_in_help_catalog.h"
#include "features/help/data/help_search.h"

namespace dovrenta {

HelpDocsSession HelpDocsSessionController::build()
{
    ref().listen(authControllerProvider,
        [this](const std::optional<AppUser>& previous, const std::optional<AppUser>& next) {
            // Only the step from a user to none counts; a sign-in, or a change from one user
            // straight to another, leaves the session alone.
            if (previous && !next) {
                close();
            }
        });
    return {};
}

void HelpDocsSessionController::openForContext(
    bool restore, const std::optional<QString>& routeName, const std::optional<QString>& title)
{
    HelpDocsSession next = state();
    next.isMinimized = false;
    next.currentTitle = title;
    next.currentRouteName = routeName && !routeName->isEmpty() ? routeName : std::nullopt;
    if (!restore) {
        // Only ids and routes count here, so the English copy serves every language.
        static const HelpDocsCatalog builtIn = builtInHelpCatalog(QStringLiteral("en"));
        // The category and query left from earlier use still take part in the search. The limit of
        // 1 asks for the best match alone, and without a match no article is selected.
        const QList<HelpSearchResult> best = searchHelpArticles(
            builtIn.articles, builtIn.categories, next.categoryId, next.currentRouteName, next.query, 1);
        next.selectedArticleId
            = best.isEmpty() ? std::nullopt : std::optional<QString>(best.first().article.id);
    }
    setState(std::move(next));
}

void HelpDocsSessionController::setQuery(const QString& query)
{
    HelpDocsSession next = state();
    next.query = query;
    // The article was selected under the old query and would otherwise outlast it.
    next.selectedArticleId.reset();
    setState(std::move(next));
}

void HelpDocsSessionController::setCategory(const QString& categoryId)
{
    HelpDocsSession next = state();
    next.categoryId = categoryId;
    next.selectedArticleId.reset();
    setState(std::move(next));
}

void HelpDocsSessionController::selectArticle(const QString& articleId)
{
    HelpDocsSession next = state();
    next.selectedArticleId = articleId;
    setState(std::move(next));
}

void HelpDocsSessionController::minimize()
{
    HelpDocsSession next = state();
    next.isMinimized = true;
    setState(std::move(next));
}

void HelpDocsSessionController::close()
{
    // Only the minimised flag is cleared; the query, category and article remain for the next
    // opening.
    HelpDocsSession next = state();
    next.isMinimized = false;
    setState(std::move(next));
}

const NotifierProvider<HelpDocsSessionController> helpDocsSessionProvider { "helpDocsSessionProvider" };

} // namespace dovrenta
