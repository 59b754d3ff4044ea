#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <map>

namespace dovrenta::test {

// The colour that most fully opaque pixels of `image` have (invalid when none
// is opaque): the fill of a shape, or the stroke colour of an icon.
inline QColor dominantOpaqueColor(const QImage& image)
{
    std::map<QRgb, int> counts;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb pixel = argb.pixel(x, y);
            if (qAlpha(pixel) == 255) {
                ++counts[pixel];
            }
        }
    }
    QRgb best = 0;
    int bestCount = 0;
    for (const auto& [pixel, count] : counts) {
        if (count > bestCount) {
            best = pixel;
            bestCount = count;
        }
    }
    return bestCount > 0 ? QColor::fromRgba(best) : QColor();
}

// The colour that `widget` paints at `point`.
inline QColor paintedColorAt(QWidget& widget, QPoint point)
{
    return widget.grab().toImage().pixelColor(point);
}

} // namespace dovrenta::test
