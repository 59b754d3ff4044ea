#pragma once

#include "shared/router/app_router.h"

#include <QHash>
#include <QStackedWidget>

#include <functional>

namespace dovrenta {

// The root navigator: shows the router's top page and keeps the pages below
// it alive, so a pop returns to the page as it was left. A page is built once
// for its stack entry and deleted when the entry leaves the stack.
class RouterView : public QStackedWidget {
    Q_OBJECT

public:
    using PageBuilder = std::function<QWidget*(const RouteEntry&)>;

    RouterView(AppRouter& router, PageBuilder build, QWidget* parent = nullptr);

    // The page of the router's current entry.
    QWidget* currentPage() const { return currentWidget(); }

private:
    void follow();

    AppRouter& router_;
    PageBuilder build_;
    QHash<int, QWidget*> pages_;
    bool following_ = false;
    bool again_ = false;
};

} // namespace dovrenta
