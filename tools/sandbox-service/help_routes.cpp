/*
 * Answers the help documents from catalogues that are read once, when the route is registered. A
 * request passes the sign-in check, then the choice of a catalogue by language, then the
 * comparison of versions that may spare sending it.
 */
#include "help_routes.h"

#include <QFile>

namespace dovrenta::sandbox {

namespace {

// The catalogues by language code, each with its "version".
Json helpSeed()
{
    // A file that cannot be opened or parsed gives an empty object, so requests then succeed with
    // null data.
    QFile file(QStringLiteral(":/sandbox/seed/help_docs.json"));
    const std::optional<Json> seed
        = file.open(QIODevice::ReadOnly) ? json::parse(file.readAll()) : std::nullopt;
    return seed && seed->is_object() ? *seed : Json::object();
}

QString queryValue(const SandboxRequest& request, const QString& key)
{
    return request.query.queryItemValue(key, QUrl::FullyDecoded).trimmed();
}

} // namespace

void addHelpRoutes(SandboxRouter& router, SandboxSessions& sessions)
{
    // The handler owns the catalogues, so the `catalog` pointers below stay valid throughout the
    // request.
    router.add("GET", QStringLiteral("/api/v1/help/docs"),
        [&sessions, catalogs = helpSeed()](const SandboxRequest& request, const RouteParams&) {
            const SandboxCaller caller = sessions.callerOf(request);
            if (caller.tenant == nullptr || caller.staff == nullptr) {
                return failureReply(
                    401, notSignedIn, QStringLiteral("Your session has ended. Please sign in again."));
            }
            const Json* catalog
                = json::find(catalogs, queryValue(request, QStringLiteral("locale")).toStdString());
            if (catalog == nullptr || !catalog->is_object()) {
                catalog = json::find(catalogs, "en");
            }
            if (catalog == nullptr || !catalog->is_object()) {
                return successReply(nullptr);
            }
            const QString current = queryValue(request, QStringLiteral("current_version"));
            // Compares with the catalogue chosen above: a client that fell back to English must
            // send the English version.
            if (!current.isEmpty() && current == json::readText(*catalog, "version")) {
                return successReply(nullptr, QStringLiteral("Help Docs are up to date."));
            }
            return successReply(*catalog);
        });
}

} // namespace dovrenta::sandbox
