#pragma once

#include <QAbstractButton>

namespace dovrenta {

// A row painted by hand that acts as a checkable button: Tab and a click
// focus it, Enter presses it as Space does, hovering repaints it, and its
// height follows its width (heightForWidth).
class TileButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit TileButton(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

} // namespace dovrenta
