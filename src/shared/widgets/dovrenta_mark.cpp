#include "shared/widgets/dovrenta_mark.h"

#include "shared/theme/app_icons.h"

#include <QImageReader>

namespace dovrenta {

namespace {

// Decodes `path` at most at `pixels` on its longer side (a large file is
// decoded scaled down, not in full); a null image when it cannot be read.
QImage readScaled(const QString& path, int pixels)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid() && (full.width() > pixels || full.height() > pixels)) {
        reader.setScaledSize(full.scaled(pixels, pixels, Qt::KeepAspectRatio));
    }
    return reader.read();
}

} // namespace

DovrentaMark::DovrentaMark(int size, std::optional<QString> logoFile, QWidget* parent)
    : QLabel(parent)
    , size_(size)
    , logoFile_(std::move(logoFile))
{
    setFixedSize(size, size);
    setAlignment(Qt::AlignCenter);
    render();
}

void DovrentaMark::setLogoFile(const std::optional<QString>& logoFile)
{
    if (logoFile == logoFile_) {
        return;
    }
    logoFile_ = logoFile;
    render();
}

void DovrentaMark::showEvent(QShowEvent* event)
{
    // Drawn again for the pixel ratio of the screen it is shown on.
    if (devicePixelRatioF() != renderedRatio_) {
        render();
    }
    QLabel::showEvent(event);
}

void DovrentaMark::render()
{
    const qreal ratio = devicePixelRatioF();
    const int pixels = qRound(size_ * ratio);
    const bool hasLogoFile = logoFile_ && !logoFile_->isEmpty();
    QImage image;
    if (hasLogoFile) {
        image = readScaled(*logoFile_, pixels);
    }
    showsLogo_ = !image.isNull();
    if (!showsLogo_) {
        image = readScaled(QString::fromLatin1(appIconResourcePath), pixels);
    }
    QPixmap pixmap
        = QPixmap::fromImage(image.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(ratio);
    setPixmap(pixmap);
    renderedRatio_ = ratio;
    setAccessibleName(hasLogoFile ? QStringLiteral("Restaurant logo") : QStringLiteral("Dovrenta"));
}

} // namespace dovrenta

#include "moc_dovrenta_mark.cpp"
