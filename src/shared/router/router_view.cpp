/*
 * Mirrors the router's stack in widgets keyed by entry id. Each change first drops the pages whose
 * entries are gone, then builds the current page if it is missing and shows it.
 */
#include "shared/router/router_view.h"

#include <QSet>

namespace dovrenta {

RouterView::RouterView(AppRouter& router, PageBuilder build, QWidget* parent)
    : QStackedWidget(parent)
    , router_(router)
    , build_(std::move(build))
{
    setObjectName(QStringLiteral("rootNavigator"));
    connect(&router_, &AppRouter::changed, this, &RouterView::follow);
    follow();
}

void RouterView::follow()
{
    // A page that navigates while it is built changes the stack again: follow
    // that change after this one, not inside it.
    if (following_) {
        again_ = true;
        return;
    }
    following_ = true;
    do {
        again_ = false;
        QSet<int> live;
        for (const RouteEntry& entry : router_.stack()) {
            live.insert(entry.id);
        }
        for (auto it = pages_.begin(); it != pages_.end();) {
            if (!live.contains(it.key())) {
                removeWidget(it.value());
                // removeWidget does not delete the page, and deletion waits for the event loop
                // because the page's own code may have caused this change.
                it.value()->deleteLater();
                it = pages_.erase(it);
            } else {
                ++it;
            }
        }
        // A copy, since building the page may change the stack.
        const RouteEntry current = router_.current();
        QWidget* page = pages_.value(current.id);
        if (page == nullptr) {
            page = build_(current);
            pages_.insert(current.id, page);
            addWidget(page);
        }
        // Skipped when the build navigated away; the next round shows the right page.
        if (router_.current().id == current.id) {
            setCurrentWidget(page);
        }
    } while (again_);
    following_ = false;
}

} // namespace dovrenta

#include "moc_router_view.cpp"
