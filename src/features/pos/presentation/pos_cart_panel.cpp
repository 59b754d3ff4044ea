/*
 * Keeps one widget per cart line and one card per group, and on a redraw matches them to the
 * controller's state instead of building the cart anew. render remembers the view, updates the
 * notice and the entry form, then calls renderCart, which drops the widgets of vanished lines,
 * reuses or creates the rest, hands them to their cards and lets placeGroups order the cards. The
 * lines' controls call the controller through one shared set of actions; nothing is redrawn from
 * those callbacks here, so a change shows at the next render.
 */
#include "features/pos/presentation/pos_cart_panel.h"

#include "core/state/run_action.h"
#include "features/pos/application/pos_controller.h"
#include "features/pos/presentation/pos_cart_entry_form.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/form_rows.h"

#include <QLabel>
#include <QVBoxLayout>

namespace dovrenta {

PosCartPanel::PosCartPanel(PosController& controller, QWidget* parent)
    : QFrame(parent)
    , controller_(controller)
    , texts_(QStringLiteral("en"))
    , lockedNotice_(textLabel(TextStyle::titleSmall, TextTone::error))
    , title_(textLabel(TextStyle::titleMedium))
    , subtitle_(textLabel(TextStyle::bodySmall, TextTone::variant))
    , entry_(new PosCartEntryForm(controller))
    , empty_(textLabel(TextStyle::bodyMedium, TextTone::variant))
    , groupsColumn_(new QVBoxLayout)
{
    setObjectName(QStringLiteral("posCartPanel"));
    setCardStyle(this);
    // The line widgets keep a reference to this struct, so they are given the panel's own member
    // and not a temporary. Lowering a quantity and toggling remarks go through runAction with a
    // failure logger; the other three call the controller directly.
    actions_ = {
        .increment = [this](const QString& id) { controller_.incrementItem(id); },
        .decrementOrRemove =
            [this](const QString& id) {
                runAction(
                    this, controller_.decrementOrRemoveItem(id), [] {}, logFailure("Lowering a cart line"));
            },
        .toggleNotes =
            [this](const QString& id) {
                runAction(
                    this, controller_.toggleItemNotes(id), [] {}, logFailure("Showing a line's remarks"));
            },
        .setDivisions
        = [this](const QString& id, qint64 count) { controller_.updateItemDivision(id, count); },
        .setNotes = [this](const QString& id, const QString& text) { controller_.updateItemNotes(id, text); },
    };

    lockedNotice_->setObjectName(QStringLiteral("posCartLockedNotice"));
    lockedNotice_->hide();
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setMinimumHeight(72);
    groupsColumn_->setContentsMargins(0, 0, 0, 0);
    groupsColumn_->setSpacing(10);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(ThemeMetrics::cardPadding, ThemeMetrics::cardPadding,
        ThemeMetrics::cardPadding, ThemeMetrics::cardPadding);
    column->setSpacing(12);
    column->addWidget(lockedNotice_);
    auto* header = new QVBoxLayout;
    header->setSpacing(2);
    header->addWidget(title_);
    header->addWidget(subtitle_);
    column->addLayout(header);
    column->addWidget(entry_);
    column->addWidget(empty_);
    column->addLayout(groupsColumn_);
    column->addStretch(1);
    retranslate(texts_);
}

void PosCartPanel::retranslate(const AppTranslations& texts)
{
    texts_ = texts;
    title_->setText(texts.t("pos.items.title", "Order Items"));
    subtitle_->setText(texts.t("pos.items.subtitle", "Add items for this order"));
    empty_->setText(texts.t("pos.items.empty", "No items added"));
    lockedNotice_->setText(texts.t("pos.cart.locked_elsewhere", "Order entry is locked on another device."));
    for (PosCartLineWidget* line : std::as_const(lines_)) {
        line->retranslate(texts);
    }
    // Texts built from the cart need a full redraw, from the controller's current state and the
    // last view. Before the first render there is no view, so the constructor's call sets only the
    // fixed labels.
    if (view_) {
        render(controller_.state(), *view_);
    }
}

void PosCartPanel::render(const PosState& state, const PosScreenView& view)
{
    view_ = view;
    lockedNotice_->setVisible(view.lockedByOther);
    entry_->render(state, view, texts_);
    renderCart(state, view);
}

void PosCartPanel::renderCart(const PosState& state, const PosScreenView& view)
{
    QSet<QString> liveLines;
    for (const PosCartItem& line : state.cart) {
        liveLines.insert(line.localId);
    }
    for (auto it = lines_.begin(); it != lines_.end();) {
        if (liveLines.contains(it.key())) {
            ++it;
            continue;
        }
        // A line may go from inside one of its own controls' signals.
        it.value()->hide();
        // The widget lives on until control is back in the event loop, but leaves lines_ at once,
        // so the loop below cannot reuse it.
        it.value()->deleteLater();
        it = lines_.erase(it);
    }

    const QList<CartItemGroup> groups = groupCartItems(state.cart);
    QHash<QString, PosCartGroupCard*> liveGroups;
    QList<PosCartGroupCard*> order;
    for (const CartItemGroup& group : groups) {
        // The key ignores case, so a group whose name goes from "Tea" to "tea" between two redraws
        // keeps its card.
        const QString key = group.name.toLower();
        PosCartGroupCard* card = groups_.value(key);
        if (!card) {
            card = new PosCartGroupCard(this);
        }
        QList<PosCartLineWidget*> widgets;
        for (const PosCartItem& line : group.items) {
            // A reference into the hash: a new id gets a null entry here, and the assignment below
            // fills it in place.
            PosCartLineWidget*& widget = lines_[line.localId];
            if (!widget) {
                widget = new PosCartLineWidget(line, actions_, card);
                widget->retranslate(texts_);
            }
            widget->render(line,
                cartLineRules(line, view.entryLocked, view.lockedByOther, state.confirmedPreparedLineIds));
            widgets.append(widget);
        }
        // This also takes a renamed line out of its old card. It has to come before the old cards
        // are deleted below, because a card's child widgets go with it.
        card->render(group, widgets, texts_);
        liveGroups.insert(key, card);
        order.append(card);
    }
    for (auto it = groups_.cbegin(); it != groups_.cend(); ++it) {
        if (!liveGroups.contains(it.key())) {
            it.value()->hide();
            it.value()->deleteLater();
        }
    }
    groups_ = liveGroups;
    placeGroups(order);
    empty_->setVisible(state.cart.isEmpty());
}

void PosCartPanel::placeGroups(const QList<PosCartGroupCard*>& order)
{
    // Compares card pointers, not names. With the same cards in the same order the layout is left
    // alone.
    if (order == shownGroups_) {
        return;
    }
    // takeAt gives up the layout's item only; deleting that item does not delete the card it held.
    while (QLayoutItem* item = groupsColumn_->takeAt(0)) {
        delete item;
    }
    for (PosCartGroupCard* card : order) {
        groupsColumn_->addWidget(card);
    }
    shownGroups_ = order;
}

} // namespace dovrenta

#include "moc_pos_cart_panel.cpp"
