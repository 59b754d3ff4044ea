/*
 * Serves the built-in logo PNG from memory: the image is read once, while the routes are added,
 * and every logo path answers the same bytes.
 */
#include "branding_routes.h"

#include <QFile>

namespace dovrenta::sandbox {

namespace {

// An image that cannot be opened gives empty bytes.
QByteArray logoImage()
{
    QFile file(QStringLiteral(":/sandbox/seed/restaurant_logo.png"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void addBrandingRoutes(SandboxRouter& router, const SandboxStore& store)
{
    const QByteArray image = logoImage();
    for (const SandboxTenant& tenant : store.tenants()) {
        if (!tenant.logoPath) {
            continue;
        }
        router.add("GET", *tenant.logoPath, [image](const SandboxRequest&, const RouteParams&) {
            return SandboxReply { 200, "image/png", image };
        });
    }
}

} // namespace dovrenta::sandbox
