/*
 * Draws by hand, on top of Fusion, the check boxes, radio buttons, arrows, combo boxes and the
 * focus ring of filled buttons. AppStyle picks these elements out in its overrides, hands them to
 * the free functions below and passes everything else on to QProxyStyle. Colours are looked up
 * from the option's palette at each paint, so the style stores no theme and follows a palette
 * change. Painting, subControlRect and sizeFromContents share the combo box constants and must
 * agree on the text padding and the arrow strip.
 */
#include "shared/theme/app_style.h"

#include "shared/theme/app_icons.h"
#include "shared/theme/theme_style.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

namespace dovrenta {

namespace {

constexpr int indicatorSize = 18;
constexpr int fieldPadding = 14;
constexpr int arrowSize = 20;
// 20 px of icon with 10 px on either side, 40 px in all: the strip at a combo box's right end that
// its text must stay out of.
constexpr int arrowArea = arrowSize + 2 * 10;

// The keyboard's ring on a filled button: inside it and clear of its edge, in
// the colour of its label, so that it stands out on the fill and the button
// keeps its own edge against the page.
void drawFilledButtonFocus(const QStyleOption* option, QPainter* painter, const QWidget* button)
{
    constexpr qreal inset = 4;
    constexpr qreal ring = 2;
    constexpr qreal radius = ThemeMetrics::buttonRadius - inset;
    // A pen paints half its width to each side of the path, so the path lies 4 + 2 / 2 = 5 px in
    // and the ring covers 4 to 6 px from the edge.
    const qreal middle = inset + ring / 2;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(option->palette.color(QPalette::ButtonText), ring));
    painter->setBrush(Qt::NoBrush);
    // Measured on the whole button, not on the option's rectangle, so `button` must not be null;
    // isFilledButton has made sure of that.
    painter->drawRoundedRect(
        QRectF(button->rect()).adjusted(middle, middle, -middle, -middle), radius, radius);
    painter->restore();
}

// Accepts null, because drawPrimitive can be called without a widget. A push button without the
// dvButton property yields an empty array here and counts as not filled.
bool isFilledButton(const QWidget* widget)
{
    return widget != nullptr && widget->inherits("QPushButton")
        && widget->property("dvButton").toByteArray() == "filled";
}

// Replaces the colour's alpha instead of scaling it, so a colour that is already see-through also
// ends at 38%.
QColor faded(QColor color)
{
    color.setAlphaF(0.38);
    return color;
}

// The largest square up to `side` that fits the area. The centre is taken in floating point
// because QRect::center() rounds: for an area 21 px wide from 0 it is 10.5 here, not 10.
QRectF centredSquare(const QRect& area, int side)
{
    const int size = qMin(side, qMin(area.width(), area.height()));
    QRectF square(0, 0, size, size);
    square.moveCenter(QRectF(area).center());
    return square;
}

qreal ratioOf(const QPainter* painter)
{
    return painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
}

// Rendered at the painter's own pixel ratio, so the pixmap is not scaled up on a dense screen. The
// side is rounded down to whole pixels and the icon centred in what is left.
void drawIcon(QPainter* painter, AppIcon icon, const QColor& color, const QRectF& area)
{
    const int side = qFloor(qMin(area.width(), area.height()));
    const QPixmap pixmap = AppIcons::pixmap(icon, color, side, ratioOf(painter));
    painter->drawPixmap(QPointF(area.center().x() - side / 2.0, area.center().y() - side / 2.0), pixmap);
}

void drawCheckBox(const QStyleOption* option, QPainter* painter)
{
    const ThemeColors& colors = ThemeColors::forPalette(option->palette);
    const bool enabled = option->state & QStyle::State_Enabled;
    // The partly checked state gets the same filled box as the checked one; only the mark differs,
    // a dash instead of a tick.
    const bool on = option->state & (QStyle::State_On | QStyle::State_NoChange);
    // From 18 px this leaves a 16 px box, and the tick below gets 14 px of it.
    const QRectF box = centredSquare(option->rect, indicatorSize).adjusted(1, 1, -1, -1);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (on) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(enabled ? colors.primary : faded(colors.onSurface));
        painter->drawRoundedRect(box, 3, 3);
        const QColor mark = enabled ? colors.onPrimary : colors.surface;
        if (option->state & QStyle::State_NoChange) {
            painter->setPen(QPen(mark, 2, Qt::SolidLine, Qt::RoundCap));
            painter->drawLine(
                QPointF(box.left() + 4, box.center().y()), QPointF(box.right() - 4, box.center().y()));
        } else {
            drawIcon(painter, AppIcon::check, mark, box.adjusted(1, 1, -1, -1));
        }
    } else {
        painter->setPen(QPen(enabled ? colors.onSurfaceVariant : faded(colors.onSurface), 2));
        painter->setBrush(Qt::NoBrush);
        // Drawn 1 px further in, so the outer edge of the 2 px pen meets the edge of the filled
        // box and the box keeps its size when toggled.
        painter->drawRoundedRect(box.adjusted(1, 1, -1, -1), 2, 2);
    }
    painter->restore();
}

void drawRadioButton(const QStyleOption* option, QPainter* painter)
{
    const ThemeColors& colors = ThemeColors::forPalette(option->palette);
    const bool enabled = option->state & QStyle::State_Enabled;
    const bool on = option->state & QStyle::State_On;
    const QColor color = !enabled ? faded(colors.onSurface) : on ? colors.primary : colors.onSurfaceVariant;
    // 18 px becomes a ring 14 px across. Its 2 px pen covers the radii 6 to 8, so the dot of
    // radius 4.5 keeps a gap of 1.5 px.
    const QRectF ring = centredSquare(option->rect, indicatorSize).adjusted(2, 2, -2, -2);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(color, 2));
    painter->setBrush(Qt::NoBrush);
    painter->drawEllipse(ring);
    if (on) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(color);
        painter->drawEllipse(ring.center(), 4.5, 4.5);
    }
    painter->restore();
}

void drawArrow(AppIcon icon, const QStyleOption* option, QPainter* painter)
{
    const ThemeColors& colors = ThemeColors::forPalette(option->palette);
    const bool enabled = option->state & QStyle::State_Enabled;
    drawIcon(painter, icon, enabled ? colors.onSurfaceVariant : faded(colors.onSurface),
        centredSquare(option->rect, 20));
}

// A combo box drawn as a filled text field of the theme with an arrow at its end.
void drawComboBox(const QStyleOptionComboBox* option, QPainter* painter)
{
    const ThemeColors& colors = ThemeColors::forPalette(option->palette);
    const bool enabled = option->state & QStyle::State_Enabled;
    // A disabled box never shows the focus border, whatever its state flags say.
    const bool focused = enabled && (option->state & QStyle::State_HasFocus);
    const qreal width = focused ? 2 : 1;
    const QColor border = !enabled ? colors.outlineVariant : focused ? colors.primary : colors.outline;
    // Half the pen width, 1 px with focus and 0.5 px without, keeps the whole border inside the
    // option's rectangle, where it is not clipped.
    const qreal inset = width / 2;
    const QRectF field = QRectF(option->rect).adjusted(inset, inset, -inset, -inset);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(border, width));
    painter->setBrush(colors.field);
    painter->drawRoundedRect(field, ThemeMetrics::fieldRadius, ThemeMetrics::fieldRadius);
    painter->restore();

    // Must match SC_ComboBoxArrow in subControlRect, so that the icon sits in the strip reported
    // as the arrow.
    const QRect arrow(
        option->rect.right() - arrowArea + 1, option->rect.top(), arrowArea, option->rect.height());
    drawIcon(painter, AppIcon::expandMore, enabled ? colors.onSurfaceVariant : faded(colors.onSurface),
        centredSquare(arrow, arrowSize));
}

} // namespace

// QProxyStyle takes ownership of the Fusion style it is given.
AppStyle::AppStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{ }

void AppStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    switch (element) {
    case PE_IndicatorCheckBox:
    case PE_IndicatorItemViewItemCheck:
        drawCheckBox(option, painter);
        return;
    case PE_IndicatorRadioButton:
        drawRadioButton(option, painter);
        return;
    case PE_IndicatorArrowDown:
        drawArrow(AppIcon::expandMore, option, painter);
        return;
    case PE_IndicatorArrowUp:
        drawArrow(AppIcon::expandLess, option, painter);
        return;
    case PE_IndicatorArrowLeft:
        drawArrow(AppIcon::chevronLeft, option, painter);
        return;
    case PE_IndicatorArrowRight:
        drawArrow(AppIcon::chevronRight, option, painter);
        return;
    case PE_FrameFocusRect:
        // Other widgets break out of the switch and get the base style's focus frame.
        if (isFilledButton(widget)) {
            drawFilledButtonFocus(option, painter, widget);
            return;
        }
        break;
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void AppStyle::drawComplexControl(
    ComplexControl control, const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const
{
    if (control == CC_ComboBox) {
        // The cast gives null when the option is of another type; the base style then draws the
        // control.
        if (const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option)) {
            drawComboBox(combo, painter);
            return;
        }
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

// For a box 200 px wide at x = 0, right() is 199, so the arrow strip starts at 199 - 40 + 1 = 160.
// The edit field runs from 14 to 159 and ends just before it.
QRect AppStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
    SubControl subControl, const QWidget* widget) const
{
    if (control == CC_ComboBox) {
        const QRect r = option->rect;
        switch (subControl) {
        case SC_ComboBoxFrame:
            return r;
        case SC_ComboBoxArrow:
            return { r.right() - arrowArea + 1, r.top(), arrowArea, r.height() };
        case SC_ComboBoxEditField:
            return r.adjusted(fieldPadding, 2, -arrowArea, -2);
        case SC_ComboBoxListBoxPopup:
            return r;
        default:
            break;
        }
    }
    return QProxyStyle::subControlRect(control, option, subControl, widget);
}

// The reverse of the edit field above: contents 100 px wide ask for 100 + 14 + 40 = 154 px, which
// leaves the text exactly its 100 px. The height never falls below that of an outlined button.
QSize AppStyle::sizeFromContents(
    ContentsType type, const QStyleOption* option, const QSize& contentsSize, const QWidget* widget) const
{
    if (type == CT_ComboBox) {
        return { contentsSize.width() + fieldPadding + arrowArea,
            qMax(ThemeMetrics::outlinedButtonHeight, contentsSize.height() + 2 * 10) };
    }
    return QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
}

// Check boxes and radio buttons reserve the same size that the drawing functions cap their square
// at, so the indicator fills its place.
int AppStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
        return indicatorSize;
    default:
        break;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

} // namespace dovrenta

#include "moc_app_style.cpp"
