/*
 * Places up to two shown items side by side, or one under the other when the row is too narrow.
 * arrange computes the rectangles for both setGeometry and heightForWidth, so the height reported
 * for a width matches what is then laid out. Hidden items are filtered out anew on each call, so a
 * lone shown item gets the whole width, whichever of the two it is.
 */
#include "shared/widgets/wrapping_row_layout.h"

#include <algorithm>

namespace dovrenta {

namespace {

int heightAt(const QLayoutItem* item, int width)
{
    return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
}

} // namespace

WrappingRowLayout::WrappingRowLayout(int spacing, QWidget* parent)
    : ItemListLayout(parent)
    , spacing_(spacing)
{ }

void WrappingRowLayout::addLayout(QLayout* layout)
{
    // Makes this layout the parent of the nested one, which addItem alone does not do.
    addChildLayout(layout);
    addItem(layout);
}

void WrappingRowLayout::addItem(QLayoutItem* item)
{
    Q_ASSERT(count() < 2);
    ItemListLayout::addItem(item);
}

QList<QLayoutItem*> WrappingRowLayout::shownItems() const
{
    QList<QLayoutItem*> shown;
    std::copy_if(items().cbegin(), items().cend(), std::back_inserter(shown),
        [](const QLayoutItem* item) { return !item->isEmpty(); });
    return shown;
}

bool WrappingRowLayout::fitsBeside(int width) const
{
    const QList<QLayoutItem*> shown = shownItems();
    const QMargins margins = contentsMargins();
    // With a spacing of 8, a first minimum of 100 and a second hint of 80, the items stay side by
    // side from 188 px between the margins.
    return shown.size() < 2
        || shown[0]->minimumSize().width() + spacing_ + shown[1]->sizeHint().width()
        <= width - margins.left() - margins.right();
}

WrappingRowLayout::Places WrappingRowLayout::arrange(const QRect& rect) const
{
    const QList<QLayoutItem*> shown = shownItems();
    const QRect area = rect.marginsRemoved(contentsMargins());
    if (shown.isEmpty()) {
        return {};
    }
    if (shown.size() == 1) {
        return { QRect(area.topLeft(), QSize(area.width(), heightAt(shown[0], area.width()))), {} };
    }
    const QSize second = shown[1]->sizeHint();
    if (fitsBeside(rect.width())) {
        const int firstWidth = area.width() - spacing_ - second.width();
        // QRect::right() is the last pixel inside, hence the + 1: in an area 300 wide from x = 0,
        // with a spacing of 8 and a second item of 80, the first gets 212 and the second starts at
        // 220.
        return { QRect(area.topLeft(), QSize(firstWidth, heightAt(shown[0], firstWidth))),
            QRect(QPoint(area.right() + 1 - second.width(), area.top()), second) };
    }
    const QRect first(area.topLeft(), QSize(area.width(), heightAt(shown[0], area.width())));
    return { first,
        QRect(QPoint(area.left(), first.bottom() + 1 + spacing_),
            QSize(std::min(second.width(), area.width()), second.height())) };
}

int WrappingRowLayout::heightForWidth(int width) const
{
    // A height of 0 does no harm, as arrange reads only the top, left, right and width of the
    // area.
    const Places places = arrange(QRect(0, 0, width, 0));
    const QMargins margins = contentsMargins();
    // Rectangles of absent items are null and end at 0, so an empty row comes to its top and
    // bottom margins alone.
    const int end = std::max({ margins.top(), places.first.y() + places.first.height(),
        places.second.y() + places.second.height() });
    return end + margins.bottom();
}

QSize WrappingRowLayout::sizeHint() const
{
    const QList<QLayoutItem*> shown = shownItems();
    QSize size(0, 0);
    for (const QLayoutItem* item : shown) {
        const QSize hint = item->sizeHint();
        size = QSize(size.width() + hint.width(), std::max(size.height(), hint.height()));
    }
    size.rwidth() += spacing_ * int(std::max<qsizetype>(0, shown.size() - 1));
    return size.grownBy(contentsMargins());
}

QSize WrappingRowLayout::minimumSize() const
{
    const QList<QLayoutItem*> shown = shownItems();
    QSize size(0, 0);
    if (!shown.isEmpty()) {
        size = shown[0]->minimumSize();
    }
    if (shown.size() == 2) {
        // The width is that of the stacked form, the wider of the two, since the row can wrap; the
        // extra height of wrapping is reported only by heightForWidth.
        size = size.expandedTo(shown[1]->sizeHint());
    }
    return size.grownBy(contentsMargins());
}

void WrappingRowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const QList<QLayoutItem*> shown = shownItems();
    const Places places = arrange(rect);
    if (!shown.isEmpty()) {
        shown[0]->setGeometry(places.first);
    }
    if (shown.size() == 2) {
        shown[1]->setGeometry(places.second);
    }
}

} // namespace dovrenta
