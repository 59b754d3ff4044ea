/*
 * Encodes text as a QR symbol and draws its dark modules straight into the painter, row by row,
 * scaled to the width of the target.
 */
#include "features/printing/application/qr_code.h"

#include <QPainter>

#include <qrencode.h>

#include <memory>

namespace dovrenta {

bool paintQrCode(QPainter& painter, const QString& text, const QRectF& target)
{
    const QByteArray data = text.toUtf8();
    // Version 0 lets the library pick the smallest symbol that holds the UTF-8 bytes; the pointer
    // frees the symbol on each way out.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(
            int(data.size()), reinterpret_cast<const unsigned char*>(data.constData()), 0, QR_ECLEVEL_M),
        &QRcode_free);
    if (!code || code->width <= 0) {
        return false;
    }
    const int width = code->width;
    // A symbol 21 modules wide in a target 63 wide gives modules of 3; a run over columns 2 to 4
    // then starts at 6 and is 9 wide.
    const double module = target.width() / width;
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    // One rectangle per run of dark modules in a row keeps the PDF small.
    for (int row = 0; row < width; ++row) {
        int column = 0;
        while (column < width) {
            // The lowest bit of each byte marks a dark module; the other bits are masked off.
            if ((code->data[row * width + column] & 1) == 0) {
                ++column;
                continue;
            }
            const int start = column;
            while (column < width && (code->data[row * width + column] & 1) != 0) {
                ++column;
            }
            painter.drawRect(QRectF(target.left() + start * module, target.top() + row * module,
                (column - start) * module, module));
        }
    }
    painter.restore();
    return true;
}

} // namespace dovrenta
