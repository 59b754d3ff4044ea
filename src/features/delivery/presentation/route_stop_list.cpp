/*
 * Draws the route as a column of cards and turns drags and key presses into moved(from, to). The
 * list does not reorder itself: the owner answers the signal with setStops(), which builds all
 * cards anew. Mouse events on the handles pass through eventFilter(), which keeps the dragged
 * card's index and the pointer's height in dragged_ and dragY_. The painted line and the final
 * drop both take their index from dropIndex(), so a stop lands where the line was shown.
 */
#include "features/delivery/presentation/route_stop_list.h"

#include "shared/theme/app_icons.h"
#include "shared/theme/record_text.h"
#include "shared/theme/theme_colors.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/circle_label.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace dovrenta {

namespace {

// Used for the gap between cards and, halved, to put the drop line in the middle of that gap.
constexpr int cardSpacing = 10;

} // namespace

// The position is the number shown to the agent and starts at 1, unlike the indexes in the list.
RouteStopCard::RouteStopCard(int position, const RouteStop& stop, const QString& handleTip, QWidget* parent)
    : QFrame(parent)
    , stopId_(stop.id)
    , handle_(new QLabel)
{
    setCardStyle(this);
    // Strong focus accepts both Tab and a click; without focus the card would get no key presses.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(stop.title);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 10, 12);
    row->setSpacing(12);
    row->addWidget(new CircleLabel(QString::number(position), 32, 14, QFont::Bold), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* title = wrappedLabel(stop.title, TextStyle::titleSmall);
    QLabel* subtitle = wrappedLabel(stop.subtitle, TextStyle::bodyMedium, TextTone::variant);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    handle_->setPixmap(
        AppIcons::pixmap(AppIcon::menu, ThemeColors::of(this).onSurfaceVariant, 22, devicePixelRatioF()));
    handle_->setCursor(Qt::OpenHandCursor);
    handle_->setToolTip(plainToolTip(handleTip));
    handle_->setFixedSize(32, 32);
    handle_->setAlignment(Qt::AlignCenter);
    row->addWidget(handle_, 0, Qt::AlignVCenter);
}

// Only Control with Up or Down is taken. Other keys go to the base class, which leaves them to the
// parent widgets.
void RouteStopCard::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers().testFlag(Qt::ControlModifier)
        && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        // The receiver may call setStops() during this signal and retire this very card. The card
        // is still valid on the following lines because it is removed with deleteLater().
        Q_EMIT moveRequested(event->key() == Qt::Key_Up ? -1 : 1);
        event->accept();
        return;
    }
    QFrame::keyPressEvent(event);
}

void RouteStopCard::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (hasFocus()) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(ThemeColors::of(this).primary, 2));
        // The pen is 2 wide and centred on its path, so insetting the rectangle by 1 keeps the
        // whole ring inside the card.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 17, 17);
    }
}

RouteStopList::RouteStopList(QWidget* parent)
    : QWidget(parent)
    , column_(new QVBoxLayout(this))
{
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(cardSpacing);
}

// Replaces all cards, whatever changed. Focus is carried over by stop id, because the old card
// objects do not survive; if the focused stop is gone, no new card takes the focus.
void RouteStopList::setStops(const QList<RouteStop>& stops, const QString& handleTip)
{
    // The card that had the keyboard keeps it in its new place.
    QString focused;
    for (RouteStopCard* card : cards_) {
        if (card->hasFocus()) {
            focused = card->stopId();
        }
    }
    stops_ = stops;
    for (RouteStopCard* card : std::as_const(cards_)) {
        // This can run inside a signal or mouse event of one of these cards, so deleting at once
        // would pull the object from under its own call. Hiding takes the card out of the layout
        // until it is deleted.
        card->deleteLater();
        card->hide();
    }
    cards_.clear();
    for (int index = 0; index < stops_.size(); ++index) {
        auto* card = new RouteStopCard(index + 1, stops_.at(index), handleTip, this);
        card->handle()->installEventFilter(this);
        // The index is looked up when the key is pressed, and a retired card gives -1 and is
        // ignored. So is a move past either end: Ctrl+Up on the first card gives to = -1.
        connect(card, &RouteStopCard::moveRequested, this, [this, card](int steps) {
            const int from = int(cards_.indexOf(card));
            const int to = from + steps;
            if (from >= 0 && to >= 0 && to < stops_.size()) {
                move(from, to);
            }
        });
        column_->addWidget(card);
        cards_.append(card);
        if (index > 0) {
            setTabOrder(cards_.at(index - 1), card);
        }
        if (stops_.at(index).id == focused) {
            card->setFocus();
        }
    }
}

// A stop dropped on its own place emits nothing, so the owner has nothing to redraw or save.
void RouteStopList::move(int from, int to)
{
    if (from != to) {
        Q_EMIT moved(from, to);
    }
}

// The dragged card is not counted, so the result runs from 0 to the number of cards minus 1. Take
// three cards 60 high at tops 0, 70 and 140, with middles at 29, 99 and 169: dragging the first to
// y = 120 passes only the middle at 99, and it lands at index 1.
int RouteStopList::dropIndex(int from, int y) const
{
    // The number of other cards whose middle lies above the pointer.
    int index = 0;
    for (int other = 0; other < cards_.size(); ++other) {
        if (other != from && cards_.at(other)->geometry().center().y() < y) {
            ++index;
        }
    }
    return index;
}

bool RouteStopList::eventFilter(QObject* watched, QEvent* event)
{
    const auto card = std::find_if(cards_.cbegin(), cards_.cend(),
        [watched](const RouteStopCard* card) { return card->handle() == watched; });
    if (card == cards_.cend()) {
        return QWidget::eventFilter(watched, event);
    }
    auto* handle = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            dragged_ = int(card - cards_.cbegin());
            // The pointer comes in the handle's coordinates; dropIndex() compares it with card
            // positions in this widget, so it is mapped first.
            dragY_ = handle->mapTo(this, static_cast<QMouseEvent*>(event)->position().toPoint()).y();
            handle->setCursor(Qt::ClosedHandCursor);
            return true;
        }
        break;
    case QEvent::MouseMove:
        if (dragged_) {
            dragY_ = handle->mapTo(this, static_cast<QMouseEvent*>(event)->position().toPoint()).y();
            update();
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (dragged_ && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            const int from = *dragged_;
            // Cleared before move(), which may replace the cards: the index in dragged_ belongs to
            // the old ones, and paintEvent() would use it.
            dragged_.reset();
            handle->setCursor(Qt::OpenHandCursor);
            update();
            move(from, dropIndex(from, dragY_));
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void RouteStopList::paintEvent(QPaintEvent*)
{
    if (!dragged_) {
        return;
    }
    // A line where the dragged stop would land.
    const int to = dropIndex(*dragged_, dragY_);
    // The target index counts the cards without the dragged one, so that card is taken out before
    // looking up its neighbour. In the example at dropIndex() the card at index 1 is then the one
    // with top 140, and the line is drawn at y = 135.
    QList<RouteStopCard*> others = cards_;
    others.removeAt(*dragged_);
    const int y = others.isEmpty() ? 0
        : to < others.size()       ? others.at(to)->geometry().top() - cardSpacing / 2
                                   : others.constLast()->geometry().bottom() + cardSpacing / 2;
    QPainter painter(this);
    painter.setPen(QPen(ThemeColors::of(this).primary, 3));
    painter.drawLine(8, y, width() - 8, y);
}

} // namespace dovrenta

#include "moc_route_stop_list.cpp"
