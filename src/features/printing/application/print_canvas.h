#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QString>

#include <optional>

class QPagedPaintDevice;

namespace dovrenta {

// The size (0: the document's base size) and weight of a text.
struct PrintTextStyle {
    double size = 0;
    bool bold = false;
};

// One cell of a row of cells.
struct PrintCell {
    QString text;
    double width = 0;
    Qt::Alignment alignment = Qt::AlignLeft;
};

// Paints a document top to bottom in points: each block takes the full width
// of the page's printable area and moves the cursor below itself. A block
// that does not fit below the cursor starts a new page of the device. A
// canvas that measures paints nothing and only moves the cursor, on one
// endless page. Every text is painted as it is written (a name that looks
// like markup included), in the family of its script first.
class PrintCanvas {
public:
    using Style = PrintTextStyle;

    // Over `device` (72 dots per inch), from the top of its printable area.
    explicit PrintCanvas(QPagedPaintDevice& device, double baseSize);
    // Measures only, for a column `width` points wide.
    PrintCanvas(double width, double baseSize);

    double width() const { return width_; }
    double y() const { return y_; }
    // The pages painted so far.
    int pageCount() const { return pages_; }
    // Moves everything painted after this down by `offset`.
    void shiftDown(double offset) { y_ += offset; }

    void gap(double points) { y_ += points; }
    // Wrapped text across the width with `alignment` (left, centre or right).
    void text(
        const QString& text, Style style = {}, Qt::Alignment alignment = Qt::AlignLeft, double indent = 0);
    // The label at the left edge and the value at the right edge; a value
    // too long to stand beside its label goes under it, wrapped.
    void row(const QString& label, const QString& value, bool bold = false);
    void divider();
    // A QR code of `text`, `side` points square, centred.
    void qrCode(const QString& text, double side);
    // Cells side by side, each with its width and alignment, `padding` of
    // space above and below and 4 pt between cells; the row is as high as its
    // tallest cell.
    using Cell = PrintCell;
    void cells(const QList<Cell>& cells, Style style = {}, double padding = 3);
    // How wide `text` is on one line.
    double textWidth(const QString& text, Style style = {}) const;

private:
    // The font of `text` in `style`: the printing families with the family
    // of the text's script first.
    QFont font(Style style, const QString& text) const;
    QFontMetricsF metrics(const QString& text, Style style) const;
    double measure(const QString& text, Style style, double width, Qt::Alignment alignment) const;
    void paintText(const QString& text, Style style, const QRectF& box, Qt::Alignment alignment);
    // Starts a new page when `height` does not fit below the cursor (and the page is not empty).
    void makeRoom(double height);

    std::optional<QPainter> painter_;
    QPagedPaintDevice* paged_ = nullptr;
    QPaintDevice* device_ = nullptr;
    double width_ = 0;
    double pageHeight_ = 0; // 0: endless
    double baseSize_ = 0;
    double y_ = 0;
    int pages_ = 1;
};

// The Noto families that cover Latin and the scripts of India.
QStringList printFontFamilies();

} // namespace dovrenta
