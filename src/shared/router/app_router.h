#pragma once

#include "shared/router/route_location.h"

#include <QCoroTask>
#include <QObject>

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace dovrenta {

// One page of the router's stack: the location it shows, its route (none on
// the error page) with the path parameters, and the extra value handed over
// in memory with the navigation.
struct RouteEntry {
    int id = 0; // unique for the run: a new navigation makes a new entry
    RouteLocation location;
    const AppRoute* route = nullptr;
    RouteParameters pathParameters;
    std::any extra;
    // Why the error page is shown.
    QString error;

    // The route's name; none on the error page.
    std::optional<QString> routeName() const;
    // The extra value when it is a T; none for another type or no value.
    template <typename T> std::optional<T> extraAs() const
    {
        if (const T* value = std::any_cast<T>(&extra)) {
            return *value;
        }
        return std::nullopt;
    }
};

// The application's one router: a stack of pages that navigation by route
// name changes. go() replaces the stack with the new location, push() adds a
// page that pop() removes again. Every location passes the guard first and
// then the fixed redirects of the route table; a navigation redirected more
// than five times in a row ends on the error page, as does a path that
// matches no route.
class AppRouter : public QObject {
    Q_OBJECT

public:
    // Where a location goes instead, or none when it stands.
    using Guard = std::function<std::optional<QString>(const RouteLocation&)>;

    static constexpr int redirectLimit = 5;
    static constexpr char initialLocation[] = "/splash";

    explicit AppRouter(Guard guard, const QString& startLocation = QString::fromLatin1(initialLocation),
        QObject* parent = nullptr);
    // Closes the pages still on the stack (pushForResult() waits end without a value).
    ~AppRouter() override;

    // Navigation by route name. An unknown name or a missing path parameter
    // changes nothing (and is logged).
    void go(const QString& name, const RouteParameters& pathParameters = {},
        const RouteParameters& query = {}, std::any extra = {});
    void push(const QString& name, const RouteParameters& pathParameters = {},
        const RouteParameters& query = {}, std::any extra = {});
    // Navigation by route name that keeps the page when it shows the same
    // route with the same path parameters and is the only page: only its
    // location (the query) changes, so the screen keeps its state (a search
    // field keeps its focus). Otherwise as go().
    void goKeepingPage(
        const QString& name, const RouteParameters& pathParameters = {}, const RouteParameters& query = {});
    // Navigation to a location text ("/admin/tables/t1?from=x").
    void goToLocation(const QString& location, std::any extra = {});
    void pushLocation(const QString& location, std::any extra = {});

    // push() that waits until the pushed page leaves the stack: the value the
    // page popped itself with (popWith()), or an empty value when it left
    // otherwise (Back, a navigation that replaced the stack).
    QCoro::Task<std::any> pushForResult(QString name, std::any extra = {});

    bool canPop() const { return stack_.size() > 1; }
    // Removes the top page; nothing when it is the only one. The page below
    // passes the guard again: when it turns it away, its redirect replaces the
    // stack (and the popped page's wait ends without a value).
    void pop();
    // pop() with the value that the page's pushForResult() gives.
    void popWith(std::any result);

    // Runs the guard again for every page of the stack, the shown one first
    // (the signed-in user changed); the redirect of the first page it turns
    // away replaces the stack.
    void refresh();

    const RouteEntry& current() const { return stack_.back(); }
    const std::vector<RouteEntry>& stack() const { return stack_; }

    // The wait of one pushForResult() (defined where it is used).
    struct ResultWait;

Q_SIGNALS:
    // The stack changed.
    void changed();

private:
    // Replaces the stack by `entry`; the pages it held are closed.
    void replaceStack(RouteEntry entry);
    // Ends the waits of pushForResult() for the entries that left the stack.
    void closeEntries(const std::vector<RouteEntry>& removed);
    void closeEntry(int id, std::any result);
    RouteEntry resolve(const QString& location, std::any extra);
    std::optional<QString> locationOf(
        const QString& name, const RouteParameters& pathParameters, const RouteParameters& query) const;

    Guard guard_;
    std::vector<RouteEntry> stack_;
    // The waits of pushForResult(), by entry id.
    std::unordered_map<int, std::shared_ptr<ResultWait>> waits_;
    int nextId_ = 1;
};

} // namespace dovrenta
