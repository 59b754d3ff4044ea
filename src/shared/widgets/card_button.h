#pragma once

#include <QAbstractButton>

class QVBoxLayout;

namespace dovrenta {

// A card of the theme that acts as a button: a click on it outside its own
// controls, or Enter or Space while it has focus, presses it. Hovering tints
// it, pressing tints it more, and focus draws the 2 px ring in the primary
// colour. Its content goes into contentLayout(); labels in it let clicks
// through to the card.
class CardButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit CardButton(QWidget* parent = nullptr);

    QVBoxLayout* contentLayout() const { return content_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QVBoxLayout* content_;
};

} // namespace dovrenta
