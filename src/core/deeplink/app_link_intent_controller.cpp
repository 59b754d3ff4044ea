/*
 * Turns links from the host into a pending table id in the notifier's state. Links arrive by calls
 * on the channel, by one question asked at start, and, when that answer holds no usable link, from
 * the start arguments. All of them pass through tableIdFromLink(), which first finds the piece
 * naming the table and then checks its characters, and end in publish(), which raises the
 * revision. A rejected link leaves the state as it was.
 */
#include "core/deeplink/app_link_intent_controller.h"

#include "core/engine/engine_context_provider.h"

#include <QDebug>
#include <QUrl>

#include <algorithm>
#include <exception>

namespace dovrenta {

namespace {

// Longer than any id the service gives a table.
constexpr qsizetype maxTableIdLength = 128;

// Only such an id goes on into a route and the service's paths.
bool isPlainTableId(QStringView id)
{
    // The length counts UTF-16 units: 128 pass, 129 do not.
    if (id.isEmpty() || id.size() > maxTableIdLength) {
        return false;
    }
    // Compares ASCII ranges because QChar's own letter and digit tests would also admit letters
    // such as "é".
    return std::all_of(id.begin(), id.end(), [](QChar character) {
        const char16_t c = character.unicode();
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-'
            || c == u'_';
    });
}

// Expects a lower-case scheme; the comparison is case-sensitive.
bool isOwnScheme(const QString& scheme)
{
    return scheme == QLatin1String("dovrenta") || scheme == QLatin1String("brasvella")
        || scheme == QLatin1String("tervanedelivery");
}

// Splits a path or fragment at "/" after dropping one leading "/"; nothing is
// left of "" and "/".
QStringList splitPath(QString path)
{
    if (path.startsWith(u'/')) {
        path.remove(0, 1);
    }
    return path.isEmpty() ? QStringList() : path.split(u'/');
}

// Splits before decoding, so an encoded slash stays inside its segment: "a%2Fb" becomes the one
// segment "a/b", which the id check then refuses, instead of two segments.
QStringList decodedPathSegments(const QUrl& url)
{
    QStringList segments = splitPath(url.path(QUrl::FullyEncoded));
    for (QString& segment : segments) {
        segment = QUrl::fromPercentEncoding(segment.toUtf8());
    }
    return segments;
}

// The third piece of "<first>/<second>/<third>[/...]".
std::optional<QString> thirdPieceUnder(const QStringList& pieces, QLatin1String first, QLatin1String second)
{
    if (pieces.size() >= 3 && pieces[0] == first && pieces[1] == second) {
        return pieces[2];
    }
    return std::nullopt;
}

// What the link names as its table, before the id itself is checked.
std::optional<QString> tableReference(const QString& link)
{
    const QString text = link.trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    const QUrl url(text);
    if (!url.isValid()) {
        return std::nullopt;
    }
    const QString scheme = url.scheme().toLower();
    const QStringList segments = decodedPathSegments(url);

    if (isOwnScheme(scheme) && url.host().toLower() == QLatin1String("table")) {
        for (const QString& segment : segments) {
            if (QString trimmed = segment.trimmed(); !trimmed.isEmpty()) {
                return trimmed;
            }
        }
        return std::nullopt;
    }
    // An empty third piece still counts as found: the path "/open/tables/" yields "", so the
    // fragment is not consulted and the id check rejects the link.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        if (auto id = thirdPieceUnder(segments, QLatin1String("open"), QLatin1String("tables"))) {
            return id;
        }
    }
    // The fragment is split without decoding, so an id with an escape such as "%20" keeps its "%"
    // and fails the check.
    if (auto id = thirdPieceUnder(
            splitPath(url.fragment(QUrl::FullyEncoded)), QLatin1String("open"), QLatin1String("tables"))) {
        return id;
    }
    // Needs no particular scheme, so a bare "/admin/tables/T5" among the start arguments also
    // gives "T5".
    return thirdPieceUnder(segments, QLatin1String("admin"), QLatin1String("tables"));
}

} // namespace

const QString AppLinkIntentController::channelName = QStringLiteral("online.brasvella/app_link");

AppLinkIntentState AppLinkIntentController::build()
{
    const EngineContext engine = ref().watch(engineContextProvider);
    const MethodChannel channel(engine.channels, channelName, ChannelSide::Application);
    // The handler can be called after this notifier has ended, so it tests its own lifetime copy
    // before using `this`. It is set before the initial question goes out, and it reports success
    // for any method, known or not.
    channel.setMethodCallHandler(immediateHandler([this, alive = lifetime()](const MethodCall& call) {
        if (alive) {
            handleMethodCall(call);
        }
        return MethodResult::success();
    }));
    // The captured channel refers to the registry weakly, so this does nothing once the registry
    // is gone.
    ref().onDispose([channel] { channel.setMethodCallHandler(nullptr); });
    // Runs on by itself: the host's answer comes on a later turn of the event loop.
    loadInitialLink(channel, engine.entryArguments);
    return {};
}

std::optional<QString> AppLinkIntentController::tableIdFromLink(const QString& link)
{
    std::optional<QString> id = tableReference(link);
    if (!id || !isPlainTableId(*id)) {
        return std::nullopt;
    }
    return id;
}

void AppLinkIntentController::clear()
{
    // Keeping the revision lets the same link count as new later: {T5, 1}, cleared to {none, 1},
    // then {T5, 2}.
    setState({ std::nullopt, state().revision });
}

// Returns whether the link was accepted, which decides if loadInitialLink() goes on to the start
// arguments.
bool AppLinkIntentController::setLink(const QString& link)
{
    std::optional<QString> tableId = tableIdFromLink(link);
    if (!tableId) {
        return false;
    }
    publish(std::move(*tableId));
    return true;
}

void AppLinkIntentController::publish(QString tableId)
{
    setState({ std::move(tableId), state().revision + 1 });
}

// Takes its parameters by value because they must outlive the suspension, when build() and its
// locals are gone.
QCoro::Task<> AppLinkIntentController::loadInitialLink(MethodChannel channel, QStringList startArguments)
{
    const Lifetime lifetime = this->lifetime();
    try {
        const QString method = QStringLiteral("getInitialAppLink");
        const MethodResult reply = co_await channel.invokeMethod(method);
        // The notifier may have ended during the wait; no member may be touched before this test.
        if (!lifetime) {
            co_return;
        }
        if (!reply.isSuccess()) {
            // The start arguments are left alone when the host cannot be asked.
            qWarning().noquote() << "Asking the host for its initial app link failed:"
                                 << (reply.isError() ? reply.errorCode() + u' ' + reply.errorMessage()
                                                     : QStringLiteral("no handler"));
            co_return;
        }
        // An answer without text converts to an empty string, is rejected, and so leads on to the
        // arguments.
        if (setLink(reply.value().toString())) {
            co_return;
        }
        // The first argument that is a table link wins; the rest are ignored.
        for (const QString& argument : startArguments) {
            if (std::optional<QString> tableId = tableIdFromLink(argument)) {
                publish(std::move(*tableId));
                co_return;
            }
        }
    } catch (const std::exception& failure) {
        // Nobody awaits this task, so a failure is logged here or goes unseen.
        qWarning().noquote() << "Reading the initial app link failed:" << failure.what();
    } catch (...) {
        qWarning().noquote() << "Reading the initial app link failed.";
    }
}

void AppLinkIntentController::handleMethodCall(const MethodCall& call)
{
    if (call.method == QLatin1String("appLink")) {
        setLink(call.arguments.toString());
    }
}

} // namespace dovrenta
