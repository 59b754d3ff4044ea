#pragma once

#include "core/engine/method_channel.h"
#include "features/tenant/data/tenant_configuration.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

class QImage;

namespace dovrenta {

class HttpClient;

// The host refused the icon file ("invalid_icon").
class WindowIconRefused : public std::runtime_error {
public:
    WindowIconRefused(QString code, const QString& message);
    const QString& code() const { return code_; }

private:
    QString code_;
};

// Makes the restaurant's logo visible: downloads the logo the tenant
// configuration names, keeps it on disk for the screens, writes an icon file
// from it and asks the host to show that icon on the window. Failures of the
// download or of the image only leave the previous logo and icon in place.
//
// Screens that keep the logo in QPixmapCache key it by the logo file's path:
// a new download drops that entry.
class TenantBranding {
public:
    // The largest logo accepted, in bytes.
    static constexpr qint64 maxLogoBytes = 2 * 1024 * 1024;
    // The largest icon side; larger logos are scaled down to fit.
    static constexpr int maxIconSide = 256;
    // The most memory the decoder may take for one logo, in MiB.
    static constexpr int decodeAllocationLimitMiB = 64;
    // The host's channel and method for the window icon.
    static const QString channelName;
    static const QString setWindowIconMethod;

    explicit TenantBranding(MethodChannel channel);

    // Downloads the logo with `client` and stores it with its icon file, then
    // sets the window icon; without a logo address, deletes the logo file and
    // returns to the built-in icon. Download failures restore the stored icon.
    QCoro::Task<> cache(TenantConfiguration configuration, std::shared_ptr<HttpClient> client) const;

    // Sets the window icon from the stored icon file, without any download;
    // the built-in icon when there is no logo address or no icon file.
    // Throws WindowIconRefused when the host refuses the file.
    QCoro::Task<> restore(TenantConfiguration configuration) const;

    // "<application-support folder>/tenants/<tenant id>/logo"; the file may not exist.
    static QString logoFile(const QString& tenantId);
    static QString iconFile(const QString& tenantId) { return logoFile(tenantId) + QStringLiteral(".ico"); }

    // An icon file with one 32-bit image of `width` x `height` pixels, from
    // pixels in RGBA order with premultiplied alpha, rows top to bottom.
    static QByteArray ico(QByteArrayView rgbaPixels, int width, int height);

    // The first frame of an encoded image, at most maxIconSide on each side,
    // as premultiplied RGBA; a null image when it does not decode.
    static QImage decodeIconImage(const QByteArray& encoded);

private:
    // Asks the host to show the icon file, or its built-in icon for nothing.
    QCoro::Task<> windowIcon(std::optional<QString> iconPath) const;
    QCoro::Task<> store(const TenantConfiguration& configuration, QByteArray logo) const;

    MethodChannel channel_;
};

} // namespace dovrenta
