/*
 * Serves translation texts from a JSON resource that is read once, when the routes are added. The
 * handlers capture their part of it by value, so they outlive addTranslationRoutes and answer
 * without reading the resource again.
 */
#include "translation_routes.h"

#include <QFile>

namespace dovrenta::sandbox {

namespace {

Json translationSeed()
{
    QFile file(QStringLiteral(":/sandbox/seed/translations.json"));
    const std::optional<Json> seed
        = file.open(QIODevice::ReadOnly) ? json::parse(file.readAll()) : std::nullopt;
    // A resource that can't be opened or parsed, or isn't an object, becomes an empty object, so
    // the routes are still added.
    return seed && seed->is_object() ? *seed : Json::object();
}

} // namespace

void addTranslationRoutes(SandboxRouter& router)
{
    const Json seed = translationSeed();
    const Json languages = json::readList(seed, "languages");
    const Json packs = json::readObject(seed, "packs");

    router.add("GET", QStringLiteral("/api/v1/translations/languages"),
        [languages](const SandboxRequest&, const RouteParams&) {
            return successReply(Json { { "languages", languages } });
        });
    router.add("GET", QStringLiteral("/api/v1/translations/{code}"),
        [packs](const SandboxRequest& request, const RouteParams& params) {
            const QString code = params.value(QStringLiteral("code"));
            const Json* pack = json::find(packs, code.toStdString());
            // An entry that isn't an object is answered like an unknown code.
            if (pack == nullptr || !pack->is_object()) {
                return failureReply(404, notFound, QStringLiteral("This language is not available."));
            }
            const QString version = json::readText(*pack, "version");
            const QString current
                = request.query.queryItemValue(QStringLiteral("current_version"), QUrl::FullyDecoded);
            // Versions are compared for equality, not order: against a pack at "3", "3" gets the
            // short answer, while "2" and "4" get the whole pack. An empty value gets the pack
            // even if the pack's version is empty too.
            if (!current.isEmpty() && current == version) {
                return successReply(nullptr, QStringLiteral("Translations are up to date."));
            }
            return successReply(Json { { "locale", code.toStdString() }, { "version", version.toStdString() },
                { "strings", json::readObject(*pack, "strings") } });
        });
}

} // namespace dovrenta::sandbox
