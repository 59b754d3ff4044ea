/*
 * Arranges cards in rows of equal width, with one routine both measuring and placing them, so the
 * height promised for a width is the height later used. The minimum size asks for the widest
 * item's width and no height, since the height depends on the width given.
 */
#include "features/dashboard/presentation/stat_grid_layout.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace dovrenta {

StatGridLayout::StatGridLayout(Shape shape, int spacing, QWidget* parent)
    : ItemListLayout(parent)
    , shape_(std::move(shape))
{
    setSpacing(spacing);
}

QSize StatGridLayout::minimumSize() const
{
    int width = 0;
    for (const QLayoutItem* item : items()) {
        width = std::max(width, item->minimumSize().width());
    }
    return { width, 0 };
}

void StatGridLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int StatGridLayout::arrange(const QRect& rect, bool apply) const
{
    const QList<QLayoutItem*>& cells = items();
    if (cells.isEmpty()) {
        return 0;
    }
    const StatGridShape shape = shape_(rect.width());
    const int columns = std::max(1, shape.columns);
    const int gap = spacing();
    // For 900 pixels, 3 columns, a gap of 12 and a ratio of 1.32, a cell is (900 - 24) / 3 = 292
    // wide and 221 tall.
    const int cellWidth = std::max(0, (rect.width() - gap * (columns - 1)) / columns);
    const int ratioHeight = shape.ratio > 0 ? int(std::lround(cellWidth / shape.ratio)) : cellWidth;
    int top = rect.y();
    for (qsizetype first = 0; first < cells.size(); first += columns) {
        const qsizetype end = std::min<qsizetype>(cells.size(), first + columns);
        int rowHeight = ratioHeight;
        for (qsizetype index = first; index < end; ++index) {
            const QLayoutItem* item = cells[index];
            const int needed
                = item->hasHeightForWidth() ? item->heightForWidth(cellWidth) : item->minimumSize().height();
            // One tall card raises its whole row, but not the other rows.
            rowHeight = std::max(rowHeight, needed);
        }
        if (apply) {
            for (qsizetype index = first; index < end; ++index) {
                const int left = rect.x() + int(index - first) * (cellWidth + gap);
                cells[index]->setGeometry(QRect(left, top, cellWidth, rowHeight));
            }
        }
        top += rowHeight + gap;
    }
    // The loop adds a gap after the last row too, which is taken off again.
    return top - gap - rect.y();
}

} // namespace dovrenta
