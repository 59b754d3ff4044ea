#include "features/orders/presentation/order_card_list.h"

#include "features/orders/presentation/slide_action.h"

#include <QCoreApplication>
#include <QHash>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QStyledItemDelegate>

namespace dovrenta {

// Draws rows with a card laid out for each in turn, remembers their heights
// per order until the order changes, and makes the live card as the row's editor.
class OrderCardDelegate final : public QStyledItemDelegate {
public:
    OrderCardDelegate(const AppTranslations& texts, OrderCardSetup setup, OrderCardList* list)
        : QStyledItemDelegate(list)
        , list_(list)
        , setup_(std::move(setup))
        , texts_(texts)
        , stamp_(new OrderCard(texts, list))
    {
        stamp_->setAttribute(Qt::WA_DontShowOnScreen);
        stamp_->show();
    }

    void retranslate(const AppTranslations& texts)
    {
        texts_ = texts;
        stamp_->retranslate(texts);
        heights_.clear();
    }

    void forget(const QString& orderId) { heights_.remove(orderId); }
    void forgetAll() { heights_.clear(); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        stampFor(index, option.rect.width());
        stamp_->resize(option.rect.size());
        stamp_->layout()->activate();
        stamp_->render(painter, painter->deviceTransform().map(option.rect.topLeft()), QRegion(),
            QWidget::DrawChildren);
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

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* card = new OrderCard(texts_, parent);
        card->setFocusPolicy(Qt::NoFocus);
        connect(card, &OrderCard::tapped, list_, [list = list_, card] { Q_EMIT list->tapped(card->order()); });
        connect(card, &OrderCard::navigateRequested, list_,
            [list = list_, card] { Q_EMIT list->navigateRequested(card->order()); });
        connect(card, &OrderCard::primaryTriggered, list_,
            [list = list_, card] { Q_EMIT list->primaryTriggered(card->order()); });
        return card;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const DeliveryOrder& order = orderAt(index);
        static_cast<OrderCard*>(editor)->setOrder(order, setup_(order));
    }

    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override { }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        editor->setGeometry(option.rect);
    }

protected:
    // The live card is no editor of text: keys and focus changes stay its own.
    bool eventFilter(QObject*, QEvent*) override { return false; }

private:
    int cardWidth() const { return std::max(1, list_->viewport()->width() - 2 * (list_->spacing())); }

    static const DeliveryOrder& orderAt(const QModelIndex& index)
    {
        return static_cast<const OrderListModel*>(index.model())->rowAt(index.row());
    }

    void stampFor(const QModelIndex& index, int width) const
    {
        const DeliveryOrder& order = orderAt(index);
        stamp_->setOrder(order, setup_(order));
        stamp_->resize(width, stamp_->height());
    }

    OrderCardList* list_;
    OrderCardSetup setup_;
    AppTranslations texts_;
    OrderCard* stamp_;
    mutable QHash<QString, int> heights_;
    mutable int heightsWidth_ = -1;
};

OrderCardList::OrderCardList(const AppTranslations& texts, OrderCardSetup setup, QWidget* parent)
    : QListView(parent)
    , delegate_(new OrderCardDelegate(texts, std::move(setup), this))
{
    setItemDelegate(delegate_);
    setSpacing(cardSpacing / 2);
    setUniformItemSizes(false);
    setResizeMode(QListView::Adjust);
    setLayoutMode(QListView::Batched);
    setBatchSize(200);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    connect(this, &QListView::entered, this, &OrderCardList::setLive);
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
        [forgetRows](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
            forgetRows(topLeft.row(), bottomRight.row());
        });
    connect(model, &QAbstractItemModel::rowsInserted, this,
        [forgetRows](const QModelIndex&, int first, int last) { forgetRows(first, last); });
}

void OrderCardList::retranslate(const AppTranslations& texts)
{
    delegate_->retranslate(texts);
    if (auto* card = liveCard()) {
        card->retranslate(texts);
    }
    scheduleDelayedItemsLayout();
}

OrderCard* OrderCardList::liveCard() const
{
    return live_.isValid() ? qobject_cast<OrderCard*>(indexWidget(live_)) : nullptr;
}

void OrderCardList::makeLive(int row)
{
    setLive(model() ? model()->index(row, 0) : QModelIndex());
}

void OrderCardList::setLive(const QModelIndex& index)
{
    if (live_ == index && liveCard()) {
        return;
    }
    if (live_.isValid() && isPersistentEditorOpen(live_)) {
        closePersistentEditor(live_);
    }
    live_ = index;
    if (index.isValid()) {
        openPersistentEditor(index);
    }
    showLiveHighlight();
}

void OrderCardList::showLiveHighlight()
{
    if (auto* card = liveCard()) {
        card->setHighlighted(hasFocus() && live_ == currentIndex());
    }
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
    setLive(currentIndex());
}

void OrderCardList::focusOutEvent(QFocusEvent* event)
{
    QListView::focusOutEvent(event);
    showLiveHighlight();
}

void OrderCardList::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    delegate_->forgetAll();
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
