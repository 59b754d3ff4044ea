#pragma once

#include <QRectF>
#include <QString>

class QPainter;

namespace dovrenta {

// Paints a black QR code of `text` as filled rectangles filling `target`
// (a square). Returns false, painting nothing, when the text cannot be encoded.
bool paintQrCode(QPainter& painter, const QString& text, const QRectF& target);

} // namespace dovrenta
