/*
 * A button made of child widgets on a card that the button paints itself. The English labels are
 * kept beside the QLabels, so retranslate can look them up again at any time; the constructor and
 * setSubtitle both end in it. The painted card and the clickable area share one rectangle,
 * cardRect, which leaves out the gap at the widget's bottom.
 */
#include "shared/widgets/action_tile.h"

#include "shared/theme/theme_style.h"
#include "shared/widgets/icon_box.h"
#include "shared/widgets/label_translation.h"
#include "shared/widgets/themed_icon.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace dovrenta {

namespace {
const QString prefix = QStringLiteral("action");
constexpr int spaceAfter = 12;
constexpr int chevronSize = 20;
} // namespace

ActionTile::ActionTile(const AppTranslations& texts, QString title, QString subtitle, AppIcon icon,
    std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent)
    , title_(std::move(title))
    , subtitle_(std::move(subtitle))
    , titleLabel_(new QLabel)
    , subtitleLabel_(new QLabel)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // With a vertical Maximum the size hint is the upper limit, so a tall layout does not stretch
    // the card.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    setTextStyle(titleLabel_, TextStyle::titleSmall);
    setTextStyle(subtitleLabel_, TextStyle::bodySmall, TextTone::variant);
    for (QLabel* label : { titleLabel_, subtitleLabel_ }) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
    }

    auto* iconBox = new IconBox(icon);
    auto* chevron = new ThemedIcon(AppIcon::chevronRight, chevronSize, &ThemeColors::onSurfaceVariant);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(titleLabel_);
    column->addWidget(subtitleLabel_);

    const int padding = ThemeMetrics::cardPadding;
    auto* row = new QHBoxLayout(this);
    // The bottom margin includes the space after the card, which keeps the row inside the painted
    // part of the widget.
    row->setContentsMargins(padding, padding - 4, padding - 4, padding - 4 + spaceAfter);
    row->setSpacing(ThemeMetrics::spacing * 2);
    row->addWidget(iconBox);
    row->addLayout(column, 1);
    row->addWidget(chevron);

    // The card takes every press itself.
    for (QWidget* child : std::initializer_list<QWidget*> { iconBox, chevron, titleLabel_, subtitleLabel_ }) {
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Calling an empty std::function throws, so a tile without an action connects nothing.
    if (action) {
        connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
    }
    retranslate(texts);
}

void ActionTile::retranslate(const AppTranslations& texts)
{
    titleLabel_->setText(translatedLabel(texts, prefix, title_));
    subtitleLabel_->setText(translatedLabel(texts, prefix, subtitle_));
    // A hidden label takes no room in the column, so a tile without a subtitle shows its title
    // alone.
    subtitleLabel_->setVisible(!subtitle_.isEmpty());
    setText(titleLabel_->text());
    setAccessibleName(titleLabel_->text());
    setAccessibleDescription(subtitleLabel_->text());
}

void ActionTile::setSubtitle(const AppTranslations& texts, QString subtitle)
{
    subtitle_ = std::move(subtitle);
    retranslate(texts);
}

QString ActionTile::shownTitle() const
{
    return titleLabel_->text();
}

QString ActionTile::shownSubtitle() const
{
    return subtitleLabel_->text();
}

QRect ActionTile::cardRect() const
{
    // A widget 100 px high has a card of 88 px, rows 0 to 87; the last 12 rows are the gap.
    return rect().adjusted(0, 0, 0, -spaceAfter);
}

bool ActionTile::hitButton(const QPoint& pos) const
{
    // A click in the gap below the card does not press the button.
    return cardRect().contains(pos);
}

void ActionTile::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // animateClick shows the button pressed for a moment before it clicks. Space is left to
        // the base class, which handles it already.
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void ActionTile::paintEvent(QPaintEvent*)
{
    const ThemeColors& colors = ThemeColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards puts a 1 px outline on pixel centres, so it is drawn sharp and not cut
    // off at the edge.
    const QRectF card = QRectF(cardRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = ThemeMetrics::cardRadius;

    QColor fill = colors.card;
    if (isDown() || underMouse()) {
        QColor overlay = colors.onSurface;
        // The overlay is nearly transparent, 10 % when pressed and 5 % under the mouse, so the
        // card colour is painted beneath it first. The last pass then draws the overlay together
        // with the outline.
        overlay.setAlphaF(isDown() ? 0.10 : 0.05);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(card, radius, radius);
        fill = overlay;
    }
    painter.setBrush(fill);
    painter.setPen(QPen(hasFocus() ? colors.primary : colors.outlineVariant, hasFocus() ? 2 : 1));
    painter.drawRoundedRect(card, radius, radius);
}

} // namespace dovrenta

#include "moc_action_tile.cpp"
