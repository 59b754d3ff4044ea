/*
 * Implements a slide-to-confirm control in two layers. SlideTravel does the arithmetic of the
 * knob's offset without drawing anything, and SlideAction turns mouse and key events into dragBy()
 * calls on it and paints the result. Mouse release, arrow release and Ctrl+Enter all finish in
 * endDrag(), which resets the knob and emits triggered() if the slide went far enough. The track
 * width comes from resizeEvent(); until it is set the travel is 0 and no slide can complete.
 */
#include "features/orders/presentation/slide_action.h"

#include "shared/theme/record_text.h"
#include "shared/theme/theme_colors.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace dovrenta {

namespace {

// A key press moves the knob by this share of its travel.
constexpr double keyStep = 0.1;
// The track's radius; the knob uses 4 px less, the same as its inset.
constexpr int cornerRadius = 14;

bool isArrow(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right;
}

bool isEnter(int key)
{
    // Key_Return is the main key and Key_Enter the one on the keypad.
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

void SlideTravel::setTrackWidth(int width)
{
    trackWidth_ = width;
    // A narrower track can leave the knob beyond its new end, so the offset is clamped again: 200
    // becomes 148 when the width shrinks to 200 px.
    offset_ = std::clamp(offset_, 0.0, maxTravel());
}

double SlideTravel::maxTravel() const
{
    // A 200 px track gives 200 - 44 - 8 = 148 px of travel. A 40 px track would give -12; the
    // floor of 0 keeps the bounds passed to std::clamp in order.
    return std::max(0, trackWidth_ - knobSize - 2 * knobInset);
}

double SlideTravel::progress() const
{
    const double travel = maxTravel();
    return travel > 0 ? offset_ / travel : 0;
}

void SlideTravel::dragBy(double distance)
{
    offset_ = std::clamp(offset_ + distance, 0.0, maxTravel());
}

bool SlideTravel::release()
{
    // The tolerance keeps an offset of exactly 78 % from reading as 77.99...%.
    const bool completed = maxTravel() > 0 && progress() >= completion - 1e-9;
    // Reset only after the result is known, since progress() reads this offset. With 148 px of
    // travel the limit is 115.44 px: a release at 115 falls back, one at 116 completes.
    offset_ = 0;
    return completed;
}

SlideAction::SlideAction(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::OpenHandCursor);
}

void SlideAction::setLabel(const QString& label)
{
    label_ = label;
    setAccessibleName(label);
    setToolTip(plainToolTip(label));
    // The size hint depends on the label, so the layout has to ask for it again.
    updateGeometry();
    update();
}

void SlideAction::setColors(const QColor& color, const QColor& foreground, bool outlined)
{
    color_ = color;
    foreground_ = foreground;
    outlined_ = outlined;
    update();
}

QSize SlideAction::sizeHint() const
{
    const int labelWidth = fontMetrics().horizontalAdvance(label_);
    // Reserves the knob's 52 px on both sides: a 100 px label asks for 204 px, of which
    // paintEvent() leaves 140 px for the text.
    return { labelWidth + 2 * (SlideTravel::knobSize + 2 * SlideTravel::knobInset),
        SlideTravel::trackHeight };
}

QSize SlideAction::minimumSizeHint() const
{
    // At this width the knob fills the track and there is no travel, so the slide cannot be
    // completed.
    return { SlideTravel::trackHeight, SlideTravel::trackHeight };
}

QFont SlideAction::fittingFont(int width) const
{
    // A long label (a long word of some languages) gets smaller before it is cut.
    QFont bold = font();
    bold.setBold(true);
    // QFontInfo gives the pixel size even for a font set in points, where QFont::pixelSize()
    // returns -1.
    const int full = QFontInfo(bold).pixelSize();
    // Tries sizes down to seven tenths of the full one, in whole pixels: from 15 down to 10. If
    // none fits, the smallest is returned and paintEvent() elides the text.
    for (int size = full; size >= full * 7 / 10; --size) {
        bold.setPixelSize(size);
        if (QFontMetrics(bold).horizontalAdvance(label_) <= width) {
            break;
        }
    }
    return bold;
}

QColor SlideAction::color() const
{
    // Looked up at each paint, so a control without its own colour follows the theme.
    return color_.isValid() ? color_ : ThemeColors::of(this).primary;
}

void SlideAction::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    travel_.setTrackWidth(width());
}

void SlideAction::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    dragging_ = true;
    lastX_ = event->position().x();
    setCursor(Qt::ClosedHandCursor);
    event->accept();
}

void SlideAction::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // Moves by the distance since the last event, not since the press. Movement past an end is
    // dropped, so the knob follows at once when the pointer turns back.
    travel_.dragBy(event->position().x() - lastX_);
    lastX_ = event->position().x();
    update();
}

void SlideAction::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing another button during a drag must not end it.
    if (!dragging_ || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    setCursor(Qt::OpenHandCursor);
    endDrag();
}

void SlideAction::keyPressEvent(QKeyEvent* event)
{
    if (isEnter(event->key()) && event->modifiers().testFlag(Qt::ControlModifier)) {
        // A full travel from any offset is clamped to the end, so this completes even when the
        // knob was already part of the way.
        travel_.dragBy(travel_.maxTravel());
        endDrag();
        return;
    }
    if (isArrow(event->key())) {
        // Eight steps to the right reach 80 % and complete on release; seven reach 70 % and fall
        // back.
        const double step = travel_.maxTravel() * keyStep;
        travel_.dragBy(event->key() == Qt::Key_Right ? step : -step);
        // Tells keyReleaseEvent() that there is a drag to end.
        dragging_ = true;
        update();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SlideAction::keyReleaseEvent(QKeyEvent* event)
{
    // A held key can send auto-repeated releases between its presses; ending the drag on one of
    // them would throw the knob back to the start.
    if (isArrow(event->key()) && !event->isAutoRepeat() && dragging_) {
        endDrag();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void SlideAction::endDrag()
{
    dragging_ = false;
    const bool completed = travel_.release();
    update();
    if (completed) {
        // Emitted last, so a slot finds the drag ended and the knob back at the start.
        Q_EMIT triggered();
    }
}

void SlideAction::paintEvent(QPaintEvent*)
{
    const ThemeColors& theme = ThemeColors::of(this);
    const QColor tone = color();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half pixel puts the 1 px outline on pixel centres, where it stays sharp and inside the
    // widget.
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = tone;
    fill.setAlphaF(outlined_ ? 0.08F : 0.18F);
    painter.setBrush(fill);
    painter.setPen(outlined_ ? QPen(tone, 1) : Qt::NoPen);
    painter.drawRoundedRect(track, cornerRadius, cornerRadius);

    painter.setPen(outlined_ ? tone : theme.onSurface);
    // The label stays in place, clear of the resting knob, which is painted after it and so slides
    // over the text.
    const QRect labelArea = rect().adjusted(SlideTravel::knobSize + 2 * SlideTravel::knobInset, 0, -12, 0);
    const QFont labelFont = fittingFont(labelArea.width());
    painter.setFont(labelFont);
    painter.drawText(labelArea, Qt::AlignCenter,
        QFontMetrics(labelFont).elidedText(label_, Qt::ElideRight, labelArea.width()));

    const QRectF knob(SlideTravel::knobInset + travel_.offset(), SlideTravel::knobInset,
        SlideTravel::knobSize, SlideTravel::knobSize);
    painter.setBrush(outlined_ ? QColor(Qt::transparent) : tone);
    painter.setPen(outlined_ ? QPen(tone, 1.5) : Qt::NoPen);
    painter.drawRoundedRect(knob, cornerRadius - 4, cornerRadius - 4);

    // The double arrow.
    painter.setPen(QPen(outlined_ ? tone : foreground_, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    const QPointF centre = knob.center();
    // Two chevrons, 8 px apart, around the knob's centre.
    for (const double shift : { -4.0, 4.0 }) {
        QPainterPath chevron;
        chevron.moveTo(centre + QPointF(shift - 4, -7));
        chevron.lineTo(centre + QPointF(shift + 3, 0));
        chevron.lineTo(centre + QPointF(shift - 4, 7));
        painter.drawPath(chevron);
    }

    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(theme.primary, 2));
        // Inset by 1 px, half the pen's width, so the focus ring is not clipped at the edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), cornerRadius, cornerRadius);
    }
}

} // namespace dovrenta

#include "moc_slide_action.cpp"
