/*
 * Paints a row of wrapped text with a switch at its right end, and works out the height that the
 * text needs. textWidth() and textHeight() serve both heightForWidth() and paintEvent(), so
 * measuring and drawing must keep to the same fonts, gap and widths, or the text would be cut or
 * sit off centre. The checked, pressed and focus states are read from the button at paint time.
 */
#include "shared/widgets/switch_list_tile.h"

#include "shared/theme/theme_colors.h"
#include "shared/widgets/painted_font.h"

#include <QPainter>

namespace dovrenta {

namespace {

constexpr int padding = 12;
constexpr int trackWidth = 40;
constexpr int trackHeight = 22;
constexpr int titlePixels = 14;
constexpr int subtitlePixels = 12;
constexpr int lineGap = 2;

} // namespace

SwitchListTile::SwitchListTile(QString title, QString subtitle, QWidget* parent)
    : TileButton(parent)
    , title_(std::move(title))
    , subtitle_(std::move(subtitle))
{
    setAccessibleName(title_);
}

void SwitchListTile::setTexts(QString title, QString subtitle)
{
    title_ = std::move(title);
    subtitle_ = std::move(subtitle);
    setAccessibleName(title_);
    // Other texts may wrap to another number of lines, so the layout has to ask for the height
    // again.
    updateGeometry();
    update();
}

int SwitchListTile::textWidth(int width) const
{
    // Leaves out the left, middle and right padding and the track: 300 - 3 * 12 - 40 = 224. The
    // floor of 60 keeps a very narrow row from wrapping in a zero or negative width.
    return std::max(60, width - 3 * padding - trackWidth);
}

int SwitchListTile::textHeight(int width) const
{
    // The box is far taller than a row, so in practice only its width shapes the result.
    const QRect box(0, 0, textWidth(width), 10000);
    int height = QFontMetrics(paintedFont(this, titlePixels, QFont::DemiBold))
                     .boundingRect(box, Qt::TextWordWrap, title_)
                     .height();
    if (!subtitle_.isEmpty()) {
        height += lineGap
            + QFontMetrics(paintedFont(this, subtitlePixels, QFont::Normal))
                  .boundingRect(box, Qt::TextWordWrap, subtitle_)
                  .height();
    }
    return height;
}

int SwitchListTile::heightForWidth(int width) const
{
    // A 20 px text gives 20 + 24 = 44 and is raised to 52.
    return std::max(52, textHeight(width) + 2 * padding);
}

void SwitchListTile::paintEvent(QPaintEvent*)
{
    const ThemeColors& colors = ThemeColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by 1 px so that the 2 px focus line, centred on this edge, stays inside the widget.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (isEnabled() && (isDown() || underMouse())) {
        QColor overlay = colors.onSurface;
        overlay.setAlphaF(isDown() ? 0.10 : 0.05);
        painter.setPen(Qt::NoPen);
        painter.setBrush(overlay);
        painter.drawRoundedRect(box, 12, 12);
    }
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(colors.primary, 2));
        painter.drawRoundedRect(box, 12, 12);
    }

    const QColor ink = isEnabled() ? colors.onSurface : colors.outline;
    const QColor muted = isEnabled() ? colors.onSurfaceVariant : colors.outline;
    const int top = (height() - textHeight(width())) / 2;
    const QRect titleBox(padding, top, textWidth(width()), 10000);
    painter.setFont(paintedFont(this, titlePixels, QFont::DemiBold));
    painter.setPen(ink);
    const QRect drawn = painter.boundingRect(titleBox, Qt::TextWordWrap, title_);
    painter.drawText(drawn, Qt::TextWordWrap, title_);
    if (!subtitle_.isEmpty()) {
        painter.setFont(paintedFont(this, subtitlePixels, QFont::Normal));
        painter.setPen(muted);
        // QRect::bottom() is the last pixel row inside the rectangle, hence the + 1 before the
        // gap.
        painter.drawText(QRect(padding, drawn.bottom() + 1 + lineGap, titleBox.width(), 10000),
            Qt::TextWordWrap, subtitle_);
    }

    // The switch: a filled track with the knob at the right while on.
    const QRectF track(
        width() - padding - trackWidth, (height() - trackHeight) / 2.0, trackWidth, trackHeight);
    const bool on = isChecked();
    QColor trackColor = on ? colors.primary : colors.surfaceContainerHighest;
    QColor knobColor = on ? colors.onPrimary : colors.outline;
    if (!isEnabled()) {
        trackColor.setAlphaF(0.38);
        knobColor.setAlphaF(0.6);
    }
    painter.setPen(on ? Qt::NoPen : QPen(isEnabled() ? colors.outline : colors.outlineVariant, 1.5));
    painter.setBrush(trackColor);
    painter.drawRoundedRect(track, trackHeight / 2.0, trackHeight / 2.0);
    const double knob = on ? trackHeight - 6 : trackHeight - 10;
    // In a 300 px row the track spans 248 to 288: the 16 px knob starts at 288 - 3 - 16 = 269 when
    // on, the 12 px one at 253 when off.
    const double knobX = on ? track.right() - 3 - knob : track.left() + 5;
    painter.setPen(Qt::NoPen);
    painter.setBrush(knobColor);
    painter.drawEllipse(QRectF(knobX, track.center().y() - knob / 2, knob, knob));
}

} // namespace dovrenta

#include "moc_switch_list_tile.cpp"
