#pragma once

#include "shared/widgets/item_list_layout.h"

namespace dovrenta {

// Lays its items out left to right and wraps them onto further rows when the
// width runs out, as chips are laid out; its height follows its width.
class FlowLayout : public ItemListLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr, int spacing = 8);
    Qt::Orientations expandingDirections() const override { return {}; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the items in `rect` (when `apply`) and returns the height they take.
    int arrange(const QRect& rect, bool apply) const;

    int spacing_;
};

} // namespace dovrenta
