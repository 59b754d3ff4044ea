#include "shared/widgets/progress_spinner.h"

#include "shared/theme/theme_colors.h"

#include <QPainter>
#include <QTimerEvent>

namespace dovrenta {

namespace {
constexpr int frameMs = 16;
constexpr int stepDegrees = 6;
constexpr int arcDegrees = 270;
} // namespace

ProgressSpinner::ProgressSpinner(int size, QWidget* parent)
    : QWidget(parent)
    , size_(size)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
}

void ProgressSpinner::setColor(const QColor& color)
{
    color_ = color;
    update();
}

void ProgressSpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal stroke = std::max(2.0, size_ / 10.0);
    QPen pen(color_.isValid() ? color_ : ThemeColors::of(this).primary, stroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const QRectF box = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
    painter.drawArc(box, -angle_ * 16, arcDegrees * 16);
}

void ProgressSpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (timerId_ == 0) {
        timerId_ = startTimer(frameMs);
    }
}

void ProgressSpinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (timerId_ != 0) {
        killTimer(timerId_);
        timerId_ = 0;
    }
}

void ProgressSpinner::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == timerId_) {
        angle_ = (angle_ + stepDegrees) % 360;
        update();
    }
}

} // namespace dovrenta

#include "moc_progress_spinner.cpp"
