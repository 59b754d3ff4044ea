/*
 * Keeps the stack of open pages and turns route names or locations into entries on it. Named calls
 * first become a location, which is then resolved by running the guard and the route table until a
 * screen or an error is reached. Each resolved entry draws a fresh id, and that id is how a
 * closing is matched to its page. Navigation updates the stack first, then emits changed(), and
 * only then entryClosed() for the entries that left, so listeners see the new stack in both
 * signals.
 */
#include "app/router/app_router.h"

#include <QDebug>
#include <QPointer>

#include <QCoroSignal>

namespace dovrenta {

// Empty for an entry that ended in an error, since such an entry has no route.
std::optional<QString> RouteEntry::routeName() const
{
    return route ? std::optional<QString>(route->name) : std::nullopt;
}

AppRouter::AppRouter(Guard guard, const QString& startLocation, QObject* parent)
    : QObject(parent)
    , guard_(std::move(guard))
{
    // The guard already runs here, so whatever it reads must be ready before the router is
    // constructed. No signal is emitted for this first entry.
    stack_.push_back(resolve(startLocation, {}));
}

AppRouter::~AppRouter()
{
    std::vector<RouteEntry> closed;
    // The stack is emptied before the signals go out, so a listener called from here must not
    // expect a current page.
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
    // The page is kept only if it is alone on the stack and the route and path parameters agree,
    // so just the query may differ. The null test stops two error entries from counting as the
    // same page.
    if (stack_.size() == 1 && entry.route != nullptr && entry.route == shown.route
        && entry.pathParameters == shown.pathParameters) {
        // Taking over the old id is what keeps the page open. If the page shown has id 5 and the
        // new entry drew 6, it goes back to 5, and replaceStack() then finds 5 among the old
        // entries and does not report it as closed.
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
    // The old entries move to a local list, so a listener that navigates again during the signals
    // does not disturb the loop that closes them.
    closed.swap(stack_);
    stack_.push_back(std::move(entry));
    // A page kept by goKeepingPage() stays open.
    std::erase_if(closed, [this](const RouteEntry& old) { return old.id == stack_.back().id; });
    Q_EMIT changed();
    closeEntries(closed);
}

void AppRouter::closeEntries(const std::vector<RouteEntry>& removed)
{
    for (const RouteEntry& entry : removed) {
        Q_EMIT entryClosed(entry.id, std::any());
    }
}

QCoro::Task<std::any> AppRouter::pushForResult(const QString& name, std::any extra)
{
    // Ids only grow, which reveals whether push() did anything. With nextId_ at 7, a successful
    // push puts id 7 on top; an unknown name leaves an older id below 7 there, and the caller gets
    // an empty result at once.
    const int firstNewId = nextId_;
    // The name is a reference that may not outlive the first suspension, so it is used only before
    // the co_await.
    push(name, {}, {}, std::move(extra));
    if (stack_.back().id < firstNewId) {
        co_return std::any(); // nothing was pushed
    }
    const int id = stack_.back().id;
    for (;;) {
        auto closing = qCoro(this, &AppRouter::entryClosed);
        // One wait covers one emission, and that may belong to another page, so the loop waits
        // again until its own id closes.
        auto [closedId, result] = co_await std::move(closing);
        if (closedId == id) {
            co_return result;
        }
    }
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
    // The id is copied because pop_back() destroys the entry that holds it.
    const int id = stack_.back().id;
    stack_.pop_back();
    Q_EMIT changed();
    Q_EMIT entryClosed(id, result);
}

void AppRouter::refresh()
{
    // Only the current location is checked again. A redirect replaces the whole stack, including
    // the pages beneath, and an empty answer leaves everything as it is.
    if (const auto redirect = guard_(current().location)) {
        goToLocation(*redirect);
    }
}

RouteEntry AppRouter::resolve(const QString& location, std::any extra)
{
    RouteEntry entry;
    entry.id = nextId_++;
    entry.location = RouteLocation::parse(location);
    int redirects = 0;
    for (;;) {
        // The guard sees each location before the route table does, redirect targets included, so
        // a redirect cannot lead past it.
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
        // Guard and route redirects share this counter, which ends a cycle between them. The entry
        // then has an error and no route, and the extra value is not attached.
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
        // Only the parameter names are logged, not their values.
        qWarning().noquote() << "No route named" << name << "with the parameters" << pathParameters.keys();
        return std::nullopt;
    }
    return location->toString();
}

} // namespace dovrenta
