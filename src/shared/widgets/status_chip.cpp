/*
 * Maps an order status to a text and a colour pair, and paints both as a pill. setStatus() is the
 * one place where the label is rebuilt; the constructor and retranslate() go through it. The label
 * is stored because both the size and the painting need it, while the colours are looked up from
 * the theme at each paint.
 */
#include "shared/widgets/status_chip.h"

#include <QPainter>
#include <QtMath>

namespace dovrenta {

namespace {

constexpr int chipHeight = 28;
constexpr int statusChipHorizontalPadding = 12;
constexpr int labelPixelSize = 12;

enum class ChipTone { done, onTheWay, cancelled, neutral };

// Groups the statuses into the tones that the colours are chosen by. The switch has no default, so
// a compiler that warns about unhandled enum values can point out a status added later; such a
// status would come out neutral.
ChipTone toneOf(OrderStatus status)
{
    switch (status) {
    case OrderStatus::prepared:
    case OrderStatus::packed:
    case OrderStatus::delivered:
        return ChipTone::done;
    case OrderStatus::assigned:
    case OrderStatus::outForDelivery:
        return ChipTone::onTheWay;
    case OrderStatus::cancelled:
        return ChipTone::cancelled;
    case OrderStatus::newOrder:
    case OrderStatus::preparing:
        break;
    }
    return ChipTone::neutral;
}

StatusChipColors pair(QRgb background, QRgb foreground)
{
    return { QColor::fromRgb(background), QColor::fromRgb(foreground) };
}

} // namespace

QString orderStatusLabel(
    const AppTranslations& texts, OrderStatus status, std::optional<OrderFulfillmentType> type)
{
    // An unset type never equals dineIn, so a delivered order of unknown type takes the general
    // text below.
    if (status == OrderStatus::delivered && type == OrderFulfillmentType::dineIn) {
        return texts.t("order.status.served", "Served");
    }
    // The type affects only the English fallback here; an unset one counts as delivery.
    return texts.t(QStringLiteral("order.status.") + orderStatusWireValue(status),
        OrderStatusLabel::labelFor(status, type.value_or(OrderFulfillmentType::delivery)));
}

StatusChipColors orderStatusChipColors(OrderStatus status, const ThemeColors& colors)
{
    const bool dark = colors.isDark();
    switch (toneOf(status)) {
    case ChipTone::done:
        return dark ? pair(0x1F4D33, 0xC3EDCF) : pair(0xDDF3E4, 0x1B5E35);
    case ChipTone::onTheWay:
        return dark ? pair(0x1D3B5C, 0xCFE2FF) : pair(0xDFEBFC, 0x1A4A8A);
    case ChipTone::cancelled:
        return dark ? pair(0x5C1F1F, 0xFECACA) : pair(0xFDE3E1, 0x9A2A1E);
    case ChipTone::neutral:
        break;
    }
    return { colors.surfaceContainerHighest, colors.onSurfaceVariant };
}

StatusChip::StatusChip(const AppTranslations& texts, OrderStatus status,
    std::optional<OrderFulfillmentType> type, QWidget* parent)
    : QWidget(parent)
    , texts_(texts)
    , status_(status)
    , type_(type)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setStatus(status, type);
}

// Replaces both values: a call without a type clears the one set before.
void StatusChip::setStatus(OrderStatus status, std::optional<OrderFulfillmentType> type)
{
    status_ = status;
    type_ = type;
    label_ = orderStatusLabel(texts_, status_, type_);
    setAccessibleName(label_);
    // The new label may have another width, so the layout has to ask sizeHint() again.
    updateGeometry();
    update();
}

void StatusChip::retranslate(const AppTranslations& texts)
{
    texts_ = texts;
    setStatus(status_, type_);
}

StatusChipColors StatusChip::shownColors() const
{
    return orderStatusChipColors(status_, ThemeColors::of(this));
}

QFont StatusChip::labelFont() const
{
    QFont font = this->font();
    font.setPixelSize(labelPixelSize);
    font.setWeight(QFont::Bold);
    return font;
}

QSize StatusChip::sizeHint() const
{
    // Rounded up so that the label is not cut: 40.2 px of text gives 41 + 2 * 12 = 65 px.
    const int textWidth = qCeil(QFontMetricsF(labelFont()).horizontalAdvance(label_));
    return { textWidth + 2 * statusChipHorizontalPadding, chipHeight };
}

void StatusChip::paintEvent(QPaintEvent*)
{
    const StatusChipColors colors = shownColors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.background);
    // Half the height turns the ends into half circles, 14 px at a height of 28.
    const qreal radius = height() / 2.0;
    painter.drawRoundedRect(QRectF(rect()), radius, radius);

    painter.setFont(labelFont());
    painter.setPen(colors.foreground);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, label_);
}

} // namespace dovrenta

#include "moc_status_chip.cpp"
