/*
 * Turns each navigation into a stack entry: the location runs through the guard and the route
 * table until it stands or fails, and the entry gets a new id. The stack is then changed,
 * changed() is emitted, and last the waits of the pages that left are ended. Entry ids tie a
 * waiting pushForResult() to its page. Between calls the stack holds at least one page, which
 * current() relies on.
 */
#include "shared/router/app_router.h"

#include <QDebug>

#include <coroutine>

namespace dovrenta {

// The wait of one pushForResult(): the value its page left with, and the
// coroutine to resume then.
struct AppRouter::ResultWait {
    bool done = false;
    std::any result;
    std::coroutine_handle<> waiting;
};

namespace {

// Awaits a ResultWait (copies of it share the wait).
struct PageResult {
    std::shared_ptr<AppRouter::ResultWait> wait;

    bool await_ready() const { return wait->done; }
    void await_suspend(std::coroutine_handle<> handle) { wait->waiting = handle; }
    // Moves the value out of the shared wait, so it can be taken only once.
    std::any await_resume() const { return std::move(wait->result); }
};

} // namespace

std::optional<QString> RouteEntry::routeName() const
{
    return route ? std::optional<QString>(route->name) : std::nullopt;
}

AppRouter::AppRouter(Guard guard, const QString& startLocation, QObject* parent)
    : QObject(parent)
    , guard_(std::move(guard))
{
    // resolve() calls the guard, so guard_ has to be set before this. The first page is not
    // announced by changed().
    stack_.push_back(resolve(startLocation, {}));
}

AppRouter::~AppRouter()
{
    // Waiting coroutines resume inside this destructor, while the members still exist but the
    // stack is already empty.
    std::vector<RouteEntry> closed;
    closed.swap(stack_);
    closeEntries(closed);
}

void AppRouter::go(
    const QString& name, const RouteParameters& pathParameters, const RouteParameters& query, std::any extra)
{
    if (const auto location = locationOf(name, pathParameters, query)) {
        goToLocation(*location, std::move(extra));
    }
}

void AppRouter::push(
    const QString& name, const RouteParameters& pathParameters, const RouteParameters& query, std::any extra)
{
    if (const auto location = locationOf(name, pathParameters, query)) {
        pushLocation(*location, std::move(extra));
    }
}

void AppRouter::goKeepingPage(
    const QString& name, const RouteParameters& pathParameters, const RouteParameters& query)
{
    const auto location = locationOf(name, pathParameters, query);
    if (!location) {
        return;
    }
    RouteEntry entry = resolve(*location, {});
    const RouteEntry& shown = current();
    // The null test matters because error pages have no route, and two of them would otherwise
    // compare equal.
    if (stack_.size() == 1 && entry.route != nullptr && entry.route == shown.route
        && entry.pathParameters == shown.pathParameters) {
        // With the old id, replaceStack() does not close the page: if it was 4 and resolve() gave
        // the new entry 5, it stays 4 and a wait on it goes on.
        entry.id = shown.id;
        entry.extra = shown.extra;
    }
    replaceStack(std::move(entry));
}

void AppRouter::goToLocation(const QString& location, std::any extra)
{
    replaceStack(resolve(location, std::move(extra)));
}

void AppRouter::replaceStack(RouteEntry entry)
{
    std::vector<RouteEntry> closed;
    closed.swap(stack_);
    stack_.push_back(std::move(entry));
    // A page kept by goKeepingPage() stays open.
    std::erase_if(closed, [this](const RouteEntry& old) { return old.id == stack_.back().id; });
    // Listeners see the new stack before waiting coroutines continue. Those may navigate at once,
    // which leaves the local list of closed pages untouched.
    Q_EMIT changed();
    closeEntries(closed);
}

void AppRouter::closeEntries(const std::vector<RouteEntry>& removed)
{
    for (const RouteEntry& entry : removed) {
        closeEntry(entry.id, std::any());
    }
}

void AppRouter::closeEntry(int id, std::any result)
{
    const auto found = waits_.find(id);
    if (found == waits_.end()) {
        return;
    }
    const std::shared_ptr<ResultWait> wait = found->second;
    // Erased before the resume, which runs the coroutine inside this call and may let it change
    // waits_. The local shared pointer keeps the wait alive meanwhile.
    waits_.erase(found);
    wait->done = true;
    wait->result = std::move(result);
    if (wait->waiting) {
        wait->waiting.resume();
    }
}

QCoro::Task<std::any> AppRouter::pushForResult(QString name, std::any extra)
{
    const int firstNewId = nextId_;
    push(name, {}, {}, std::move(extra));
    // New ids only grow: with nextId_ at 7 a pushed page gets 7, while an unknown name leaves an
    // older page, such as 6, on top.
    if (stack_.back().id < firstNewId) {
        co_return std::any(); // nothing was pushed
    }
    // The wait lives in the coroutine's frame too: the router may end first.
    const std::shared_ptr<ResultWait> wait = std::make_shared<ResultWait>();
    waits_.emplace(stack_.back().id, wait);
    PageResult result { wait };
    co_return co_await result;
}

void AppRouter::pushLocation(const QString& location, std::any extra)
{
    stack_.push_back(resolve(location, std::move(extra)));
    Q_EMIT changed();
}

void AppRouter::pop()
{
    popWith({});
}

void AppRouter::popWith(std::any result)
{
    if (!canPop()) {
        return;
    }
    const int id = stack_.back().id;
    stack_.pop_back();
    // The page below passes the guard again: the user may have lost the right to it meanwhile.
    if (const auto redirect = guard_(current().location)) {
        goToLocation(*redirect);
        // The popped page is no longer in the stack, so goToLocation() does not close it and its
        // wait is ended here; the result is dropped.
        closeEntry(id, std::any());
        return;
    }
    Q_EMIT changed();
    closeEntry(id, std::move(result));
}

void AppRouter::refresh()
{
    // The page shown, then each page below it: the first the guard turns away
    // takes the stack to its redirect, so no page the user may no longer open
    // stays behind the one shown (nor is shown again by Back).
    for (auto page = stack_.rbegin(); page != stack_.rend(); ++page) {
        if (const auto redirect = guard_(page->location)) {
            goToLocation(*redirect);
            // The stack has been replaced, so the iterator must not be used again.
            return;
        }
    }
}

RouteEntry AppRouter::resolve(const QString& location, std::any extra)
{
    RouteEntry entry;
    entry.id = nextId_++;
    entry.location = RouteLocation::parse(location);
    int redirects = 0;
    for (;;) {
        // The guard runs before the match, so it also sees paths without a route, and it runs
        // again for each redirect's target.
        std::optional<QString> next = guard_(entry.location);
        std::optional<RouteMatch> match;
        if (!next) {
            match = matchAppRoute(entry.location.path);
            if (!match) {
                entry.error = QStringLiteral("No page at %1").arg(entry.location.toString());
                return entry;
            }
            next = match->route->redirectTo;
        }
        if (!next) {
            entry.route = match->route;
            entry.pathParameters = std::move(match->pathParameters);
            entry.extra = std::move(extra);
            return entry;
        }
        // Redirects of the guard and of the table share one count: five are followed, and the
        // sixth ends on the error page.
        if (++redirects > redirectLimit) {
            entry.error = QStringLiteral("Too many redirects at %1").arg(entry.location.toString());
            return entry;
        }
        entry.location = RouteLocation::parse(*next);
    }
}

std::optional<QString> AppRouter::locationOf(
    const QString& name, const RouteParameters& pathParameters, const RouteParameters& query) const
{
    const auto location = namedLocation(name, pathParameters, query);
    if (!location) {
        qWarning().noquote() << "No route named" << name << "with the parameters" << pathParameters.keys();
        return std::nullopt;
    }
    return location->toString();
}

} // namespace dovrenta

#include "moc_app_router.cpp"
