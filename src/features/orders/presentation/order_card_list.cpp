#include "features/orders/presentation/order_card_list.h"

#include "features/orders/presentation/slide_action.h"

#include <QApplication>
#include <QCache>
#include <QCoreApplication>
#include <QHash>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QStyledItemDelegate>

#include <memory>

namespace dovrenta {

// Draws rows with a card laid out for each in turn, and remembers their
// heights, and the pictures of the recently drawn ones, per order until the
// order changes.
class OrderCardDelegate final : public QStyledItemDelegate {
public:
    OrderCardDelegate(const AppTranslations& texts, OrderCardSetup setup, OrderCardList* list)
        : QStyledItemDelegate(list)
        , list_(list)
        , setup_(std::move(setup))
        , texts_(texts)
        , stamp_(std::make_unique<OrderCard>(texts))
    {
        // A window of its own that is never on screen, outside the list's
        // widgets: laying it out for row after row replaces its children.
        stamp_->setAttribute(Qt::WA_DontShowOnScreen);
        stamp_->setAttribute(Qt::WA_QuitOnClose, false);
        // A window's layout keeps the window at least as wide as its
        // content's minimum, the widest card measured so far: the stamp takes
        // each row's width as the live card over the row does, or a row would
        // be drawn from a wider card cut at its edge.
        stamp_->layout()->setSizeConstraint(QLayout::SetNoConstraint);
        stamp_->setMinimumSize(0, 0);
        stamp_->show();
    }

    void retranslate(const AppTranslations& texts)
    {
        texts_ = texts;
        stamp_->retranslate(texts);
        // The rows inside the stamp keep what they measured in the language
        // before until they are laid out again: so they are, before any card
        // is measured in the new one.
        stamp_->layout()->invalidate();
        stamp_->layout()->activate();
        forgetAll();
    }

    void forget(const QString& orderId)
    {
        heights_.remove(orderId);
        pictures_.remove(orderId);
    }

    void forgetAll()
    {
        heights_.clear();
        pictures_.clear();
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QString id = orderAt(index).id;
        const qreal ratio = painter->device()->devicePixelRatioF();
        const QPixmap* picture = pictures_.object(id);
        if (!picture || picture->deviceIndependentSize().toSize() != option.rect.size()
            || picture->devicePixelRatio() != ratio) {
            stampFor(index, option.rect.width());
            stamp_->resize(option.rect.size());
            stamp_->layout()->activate();
            QPixmap drawn(option.rect.size() * ratio);
            drawn.setDevicePixelRatio(ratio);
            drawn.fill(Qt::transparent);
            stamp_->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
            painter->drawPixmap(option.rect.topLeft(), drawn);
            const qsizetype kibibytes = qsizetype(drawn.width()) * drawn.height() * 4 / 1024;
            pictures_.insert(id, new QPixmap(std::move(drawn)), kibibytes);
            return;
        }
        painter->drawPixmap(option.rect.topLeft(), *picture);
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const int width = cardWidth();
        if (width != heightsWidth_) {
            heights_.clear();
            heightsWidth_ = width;
        }
        const QString id = orderAt(index).id;
        auto found = heights_.constFind(id);
        if (found == heights_.cend()) {
            stampFor(index, width);
            found = heights_.insert(id, stamp_->heightForWidth(width));
        }
        return { width, *found };
    }

private:
    int cardWidth() const { return std::max(1, list_->viewport()->width() - 2 * (list_->spacing())); }

public:
    static const DeliveryOrder& orderAt(const QModelIndex& index)
    {
        return static_cast<const OrderListModel*>(index.model())->rowAt(index.row());
    }

private:
    void stampFor(const QModelIndex& index, int width) const
    {
        const DeliveryOrder& order = orderAt(index);
        stamp_->setOrder(order, setup_(order));
        stamp_->resize(width, stamp_->height());
    }

    OrderCardList* list_;
    OrderCardSetup setup_;
    AppTranslations texts_;
    std::unique_ptr<OrderCard> stamp_;
    mutable QHash<QString, int> heights_;
    // The last cards drawn, up to 48 MiB: enough for every card on screen.
    mutable QCache<QString, QPixmap> pictures_ { 48 * 1024 };
    mutable int heightsWidth_ = -1;
};

OrderCardList::OrderCardList(const AppTranslations& texts, OrderCardSetup setup, QWidget* parent)
    : QListView(parent)
    , setup_(std::move(setup))
    , delegate_(new OrderCardDelegate(texts, setup_, this))
    , card_(new OrderCard(texts, viewport()))
{
    card_->hide();
    connect(card_, &OrderCard::tapped, this, [this] { Q_EMIT tapped(card_->order()); });
    connect(card_, &OrderCard::navigateRequested, this, [this] { Q_EMIT navigateRequested(card_->order()); });
    connect(card_, &OrderCard::primaryTriggered, this, [this] { Q_EMIT primaryTriggered(card_->order()); });
    setItemDelegate(delegate_);
    setSpacing(cardSpacing / 2);
    setUniformItemSizes(false);
    setResizeMode(QListView::Adjust);
    setLayoutMode(QListView::Batched);
    // A first layout measures 25 cards a turn of the event loop, so that a
    // list of thousands never holds the window still for long.
    setBatchSize(25);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    connect(this, &QListView::entered, this, &OrderCardList::setLive);
    // A press that reached a row without its live card (no move before it).
    connect(this, &QListView::clicked, this,
        [this](const QModelIndex& index) { Q_EMIT tapped(orders_->rowAt(index.row())); });
}

void OrderCardList::setOrders(OrderListModel* model)
{
    orders_ = model;
    setModel(model);
    const auto forgetRows = [this](int first, int last) {
        for (int row = first; row <= last; ++row) {
            delegate_->forget(orders_->rowAt(row).id);
        }
    };
    connect(model, &QAbstractItemModel::dataChanged, this,
        [this, forgetRows](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
            forgetRows(topLeft.row(), bottomRight.row());
            if (live_.isValid() && live_.row() >= topLeft.row() && live_.row() <= bottomRight.row()) {
                showLive();
            }
        });
    connect(model, &QAbstractItemModel::rowsInserted, this,
        [forgetRows](const QModelIndex&, int first, int last) { forgetRows(first, last); });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first, int) {
        if (!live_.isValid()) {
            liveCardLeft(first);
        }
    });
}

void OrderCardList::retranslate(const AppTranslations& texts)
{
    delegate_->retranslate(texts);
    card_->retranslate(texts);
    showLive();
    scheduleDelayedItemsLayout();
}

OrderCard* OrderCardList::liveCard() const
{
    return live_.isValid() && card_->isVisibleTo(viewport()) ? card_ : nullptr;
}

void OrderCardList::makeLive(int row)
{
    setLive(model() ? model()->index(row, 0) : QModelIndex());
}

void OrderCardList::liveCardLeft(int row)
{
    // The keyboard in the card that goes (its slide control) stays in this
    // list, on the card that takes its place, before the card hides: hidden
    // with the keyboard, it would hand the keyboard on to another list.
    const QWidget* focused = QApplication::focusWidget();
    if (focused == card_ || card_->isAncestorOf(focused)) {
        if (orders_->rowCount() > 0) {
            setCurrentIndex(model()->index(std::min(row, orders_->rowCount() - 1), 0));
        }
        setFocus(Qt::OtherFocusReason);
    }
    setLive(hasFocus() ? currentIndex() : QModelIndex());
}

void OrderCardList::setLive(const QModelIndex& index)
{
    live_ = index;
    showLive();
}

void OrderCardList::showLive()
{
    if (!live_.isValid()) {
        card_->hide();
        return;
    }
    const DeliveryOrder& order = OrderCardDelegate::orderAt(live_);
    card_->setOrder(order, setup_(order));
    placeLive();
    card_->show();
    card_->raise();
    showLiveHighlight();
}

void OrderCardList::placeLive()
{
    if (live_.isValid()) {
        card_->setGeometry(visualRect(live_));
    }
}

void OrderCardList::updateGeometries()
{
    QListView::updateGeometries();
    placeLive();
}

void OrderCardList::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    placeLive();
}

void OrderCardList::showLiveHighlight()
{
    card_->setHighlighted(hasFocus() && live_.isValid() && live_ == currentIndex());
}

void OrderCardList::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QListView::currentChanged(current, previous);
    if (hasFocus() && current.isValid()) {
        setLive(current);
    }
}

void OrderCardList::focusInEvent(QFocusEvent* event)
{
    QListView::focusInEvent(event);
    if (!currentIndex().isValid() && model() && model()->rowCount() > 0) {
        setCurrentIndex(model()->index(0, 0));
    }
    // The card that takes the keyboard shows, also where the column was
    // scrolled away from it; a press keeps the list where it is.
    if (event->reason() != Qt::MouseFocusReason) {
        scrollTo(currentIndex());
    }
    setLive(currentIndex());
}

void OrderCardList::focusOutEvent(QFocusEvent* event)
{
    QListView::focusOutEvent(event);
    showLiveHighlight();
}

void OrderCardList::changeEvent(QEvent* event)
{
    QListView::changeEvent(event);
    // Another theme draws every card anew; another font (the language's)
    // measures each again too.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange
        || event->type() == QEvent::FontChange) {
        delegate_->forgetAll();
        scheduleDelayedItemsLayout();
    }
}

void OrderCardList::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    delegate_->forgetAll();
    // A card's height follows its width, which the scroll bar changes as it
    // shows or goes; the list view lays its rows out again on a change of
    // its height only.
    if (event->size().width() != event->oldSize().width()) {
        scheduleDelayedItemsLayout();
    }
}

bool OrderCardList::sendToSlide(QKeyEvent* event)
{
    OrderCard* card = liveCard();
    if (!card || !card->slide()->isVisibleTo(card)) {
        return false;
    }
    QCoreApplication::sendEvent(card->slide(), event);
    return event->isAccepted();
}

void OrderCardList::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool arrow = event->key() == Qt::Key_Left || event->key() == Qt::Key_Right;
    if ((arrow || (enter && event->modifiers().testFlag(Qt::ControlModifier))) && sendToSlide(event)) {
        return;
    }
    if (enter && currentIndex().isValid()) {
        Q_EMIT tapped(orders_->rowAt(currentIndex().row()));
        return;
    }
    QListView::keyPressEvent(event);
}

void OrderCardList::keyReleaseEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) && sendToSlide(event)) {
        return;
    }
    QListView::keyReleaseEvent(event);
}

} // namespace dovrenta

#include "moc_order_card_list.cpp"
