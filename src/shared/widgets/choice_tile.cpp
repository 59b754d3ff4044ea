#include "shared/widgets/choice_tile.h"

#include "shared/theme/theme_style.h"
#include "shared/widgets/painted_font.h"

#include <QPainter>

namespace dovrenta {

namespace {

constexpr int tilePadding = 12;
constexpr int iconPixels = 22;
constexpr int markSize = 20;
constexpr int tileTitlePixels = 15;
constexpr int tileSubtitlePixels = 12;
constexpr int tileLineGap = 2;

} // namespace

ChoiceTile::ChoiceTile(AppIcon icon, QString title, QString subtitle, QWidget* parent)
    : TileButton(parent)
    , icon_(icon)
    , title_(std::move(title))
    , subtitle_(std::move(subtitle))
{
    setAccessibleName(title_);
}

void ChoiceTile::setTexts(QString title, QString subtitle)
{
    title_ = std::move(title);
    subtitle_ = std::move(subtitle);
    setAccessibleName(title_);
    updateGeometry();
    update();
}

QRect ChoiceTile::textRect(int width) const
{
    const int left = tilePadding + iconPixels + tilePadding;
    return QRect(left, tilePadding, std::max(40, width - left - tilePadding - markSize - tilePadding), 0);
}

int ChoiceTile::textHeight(int width) const
{
    const int textWidth = textRect(width).width();
    const QFontMetrics title(paintedFont(this, tileTitlePixels, QFont::Bold));
    const QFontMetrics subtitle(paintedFont(this, tileSubtitlePixels, QFont::Normal));
    int height = title.boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, title_).height();
    if (!subtitle_.isEmpty()) {
        height += tileLineGap
            + subtitle.boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, subtitle_).height();
    }
    return height;
}

int ChoiceTile::heightForWidth(int width) const
{
    return std::max(56, textHeight(width) + 2 * tilePadding);
}

void ChoiceTile::paintEvent(QPaintEvent*)
{
    const ThemeColors& colors = ThemeColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor fill = isChecked() ? colors.primaryContainer : colors.card;
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 12, 12);
    if (isEnabled() && (isDown() || underMouse())) {
        QColor overlay = colors.onSurface;
        overlay.setAlphaF(isDown() ? 0.10 : 0.05);
        painter.setBrush(overlay);
        painter.drawRoundedRect(box, 12, 12);
    }
    const QColor border = hasFocus() ? colors.primary : isChecked() ? colors.primary : colors.outlineVariant;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(border, hasFocus() ? 2 : 1));
    painter.drawRoundedRect(box, 12, 12);

    const QColor ink = !isEnabled() ? colors.outline
        : isChecked()               ? colors.onPrimaryContainer
                                    : colors.onSurface;
    const QColor muted = !isEnabled() ? colors.outline : colors.onSurfaceVariant;
    painter.drawPixmap(QPointF(tilePadding, (height() - iconPixels) / 2.0),
        AppIcons::pixmap(icon_, isChecked() ? colors.primary : muted, iconPixels, devicePixelRatioF()));

    QRect text = textRect(width());
    const QFont titleFont = paintedFont(this, tileTitlePixels, QFont::Bold);
    const QFont subtitleFont = paintedFont(this, tileSubtitlePixels, QFont::Normal);
    text.moveTop((height() - textHeight(width())) / 2);
    painter.setFont(titleFont);
    painter.setPen(ink);
    const QRect titleBox
        = painter.boundingRect(QRect(text.left(), text.top(), text.width(), 10000), Qt::TextWordWrap, title_);
    painter.drawText(titleBox, Qt::TextWordWrap, title_);
    if (!subtitle_.isEmpty()) {
        painter.setFont(subtitleFont);
        painter.setPen(muted);
        painter.drawText(QRect(text.left(), titleBox.bottom() + 1 + tileLineGap, text.width(), 10000),
            Qt::TextWordWrap, subtitle_);
    }
    if (isChecked()) {
        painter.drawPixmap(QPointF(width() - tilePadding - markSize, (height() - markSize) / 2.0),
            AppIcons::pixmap(AppIcon::check, colors.primary, markSize, devicePixelRatioF()));
    }
}

} // namespace dovrenta

#include "moc_choice_tile.cpp"
