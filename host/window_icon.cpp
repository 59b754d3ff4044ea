#include "host/window_icon.h"

#include <QImage>
#include <QImageReader>
#include <QPixmap>

#include <cstdlib>

namespace dovrenta::host {

namespace {

constexpr int windowIconSize = 64;
constexpr int builtInIconSizes[] = { 16, 20, 24, 32, 40, 48, 64, 96, 128, 256 };

// Prefers the image nearest the icon size, and of two equally near the larger one.
bool isBetterFit(const QImage& candidate, const QImage& best)
{
    const int candidateDistance = std::abs(candidate.width() - windowIconSize);
    const int bestDistance = std::abs(best.width() - windowIconSize);
    return candidateDistance < bestDistance
        || (candidateDistance == bestDistance && candidate.width() > best.width());
}

} // namespace

QIcon builtInWindowIcon()
{
    QIcon icon;
    for (const int size : builtInIconSizes) {
        icon.addFile(QStringLiteral(":/dovrenta/icons/dovrenta-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

std::optional<QIcon> loadWindowIconFile(const QString& path)
{
    if (path.isEmpty()) {
        return std::nullopt;
    }
    QImageReader reader(path);
    QImage best;
    const int count = std::max(reader.imageCount(), 1);
    for (int index = 0; index < count; ++index) {
        if (index > 0 && !reader.jumpToImage(index)) {
            break;
        }
        const QImage image = reader.read();
        if (image.isNull()) {
            break;
        }
        if (best.isNull() || isBetterFit(image, best)) {
            best = image;
        }
    }
    if (best.isNull()) {
        return std::nullopt;
    }
    const QImage scaled
        = best.scaled(windowIconSize, windowIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return QIcon(QPixmap::fromImage(scaled));
}

} // namespace dovrenta::host
