#pragma once

#include "shared/widgets/item_list_layout.h"

#include <functional>

namespace dovrenta {

// The columns of a grid of cards and the width-to-height ratio of each card,
// for the width the grid has.
struct StatGridShape {
    int columns = 2;
    double ratio = 1.0;

    bool operator==(const StatGridShape&) const = default;
};

// Lays its items out in rows of equal cells, as many a row and as tall as the
// shape for its width says, with `spacing` between cells; a cell is never
// shorter than its item's minimum height. Its height follows its width.
class StatGridLayout : public ItemListLayout {
public:
    using Shape = std::function<StatGridShape(int width)>;

    explicit StatGridLayout(Shape shape, int spacing, QWidget* parent = nullptr);
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the items in `rect` (when `apply`) and returns the height they take.
    int arrange(const QRect& rect, bool apply) const;

    Shape shape_;
};

} // namespace dovrenta
