#pragma once

#include "shared/widgets/tile_button.h"

class QHBoxLayout;

namespace dovrenta {

// A button drawn as an outlined box (as a text field is) that holds other
// widgets in a row: a tappable field or tile whose content the owner lays
// out. It takes the keyboard as a tile does (not checkable, and its height is
// its content's); hover, press, focus and the disabled state look different.
// Its children ignore the mouse, so a click anywhere presses the box.
class BoxButton : public TileButton {
    Q_OBJECT

public:
    explicit BoxButton(QWidget* parent = nullptr);

    // The row the content goes in.
    QHBoxLayout* row() const { return row_; }
    // Adds `widget` to the row, ignoring the mouse.
    void addWidget(QWidget* widget, int stretch = 0);
    void addLayout(QLayout* layout, int stretch = 0);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return false; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* row_;
};

} // namespace dovrenta
