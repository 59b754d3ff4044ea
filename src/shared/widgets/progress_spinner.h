#pragma once

#include <QColor>
#include <QWidget>

namespace dovrenta {

// An indeterminate circular progress indicator: a rotating arc of `size` px,
// in the theme's primary colour unless a colour is given. It turns only while
// it is shown.
class ProgressSpinner : public QWidget {
    Q_OBJECT

public:
    explicit ProgressSpinner(int size, QWidget* parent = nullptr);

    void setColor(const QColor& color);
    QSize sizeHint() const override { return { size_, size_ }; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    int size_;
    QColor color_;
    int angle_ = 0;
    int timerId_ = 0;
};

} // namespace dovrenta
