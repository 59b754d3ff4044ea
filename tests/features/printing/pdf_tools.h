#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>

namespace dovrenta::test {

// The poppler tools that read a PDF back: a missing tool gives none, so that
// the test can skip with the tool's name.
std::optional<QString> pdfText(const QByteArray& pdf); // pdftotext -layout
std::optional<QString> pdfInfo(const QByteArray& pdf); // pdfinfo
std::optional<QString> pdfFonts(const QByteArray& pdf); // pdffonts
std::optional<QImage> pdfImage(const QByteArray& pdf, int dpi); // pdftoppm, first page
// One word of a PDF page and its box in points from the page's top left.
struct PdfWord {
    int page = 0; // from 0
    QString text;
    QRectF box;
    QSizeF pageSize;
};
// Every word of every page (pdftotext -bbox).
std::optional<QList<PdfWord>> pdfWords(const QByteArray& pdf);
// The texts of the QR codes found in `image` (zxing).
QStringList decodeQrCodes(const QImage& image);

// Whether `lines` appear in `text` in this order, each on a line of its own
// that holds it, with blanks between words squeezed to one.
bool hasLinesInOrder(const QString& text, const QStringList& lines, QString* missing);

} // namespace dovrenta::test
