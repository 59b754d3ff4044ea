/*
 * Two local snapshots, the agents and the orders, feed one redraw that rebuilds the agent rows,
 * the order card and the button state from the member fields. User input changes the query or the
 * chosen id first and then asks for the same redraw, so no widget holds state of its own that
 * matters, apart from the search text and the photo. Each redraw filters the list before it
 * settles the default choice, since the default is taken from the filtered list. Pressing the
 * button passes through a check, sometimes a warning, and then the send, which checks once more
 * before it calls the orders repository.
 */
#include "features/agents/presentation/assign_agent_screen.h"
#include "features/agents/presentation/staff_widgets.h"

#include "core/database/full_pull.h"
#include "core/feedback/app_feedback.h"
#include "features/agents/data/agents_repository.h"
#include "features/orders/data/orders_repository.h"
#include "features/orders/presentation/photo_capture_card.h"
#include "shared/router/app_router.h"
#include "shared/router/route_names.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/record_text.h"
#include "shared/theme/theme_colors.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/busy_button.h"
#include "shared/widgets/surface_card.h"
#include "shared/widgets/widget_parts.h"

#include <QAction>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace dovrenta {

namespace {

// A missing and an empty "orderId" both give none. The screen then never finds an order, so the
// assign button stays disabled, while the agents are still listed.
std::optional<QString> orderIdOf(const RouteEntry& entry)
{
    const QString id = entry.location.query.value(QStringLiteral("orderId"));
    return id.isEmpty() ? std::nullopt : std::optional(id);
}

QLabel* infoLabel(TextStyle style, TextTone tone, const char* objectName)
{
    auto* label = new QLabel;
    setTextStyle(label, style, tone);
    label->setWordWrap(true);
    label->setObjectName(QString::fromLatin1(objectName));
    return label;
}

} // namespace

// The widgets and their layouts are made before the two bindings, because redraw touches nearly
// all of them. The closing retranslate fills in the texts and draws once more.
AssignAgentScreen::AssignAgentScreen(ShellServices& shell, const RouteEntry& entry, QWidget* parent)
    : AppScreen(shell, entry, { .title = QStringLiteral("Assign Agent"), .showBack = true }, parent)
    , orderId_(orderIdOf(entry))
    , orderLabel_(infoLabel(TextStyle::titleMedium, TextTone::normal, "assignOrderNumber"))
    , customerLabel_(infoLabel(TextStyle::bodyMedium, TextTone::variant, "assignCustomer"))
    , currentAgent_(infoLabel(TextStyle::bodyMedium, TextTone::primary, "assignCurrentAgent"))
    , unsavedNotice_(infoLabel(TextStyle::bodyMedium, TextTone::variant, "assignUnsavedNotice"))
    , photo_(new PhotoCaptureCard(container(), PhotoCaptureCard::Need::optional))
    , searchLabel_(new QLabel)
    , search_(new QLineEdit)
    , agents_(new QWidget)
    , group_(new QButtonGroup(this))
    , noAgents_(infoLabel(TextStyle::bodyMedium, TextTone::variant, "assignNoAgents"))
    , assign_(new BusyButton(AppIcon::deliveryTruck))
{
    search_->setObjectName(QStringLiteral("assignSearch"));
    search_->addAction(
        AppIcons::icon(AppIcon::search, &ThemeColors::onSurfaceVariant), QLineEdit::LeadingPosition);
    clear_ = search_->addAction(
        AppIcons::icon(AppIcon::close, &ThemeColors::onSurfaceVariant), QLineEdit::TrailingPosition);
    // Clearing goes through textChanged, so the query, the selection and the rows follow as they
    // do for typed text.
    connect(clear_, &QAction::triggered, search_, &QLineEdit::clear);
    connect(search_, &QLineEdit::textChanged, this, &AssignAgentScreen::searchChanged);
    setTextStyle(searchLabel_, TextStyle::labelLarge);
    searchLabel_->setBuddy(search_);
    group_->setExclusive(true);
    // redraw casts the layout of agents_ back to QVBoxLayout, so the type used here and the one
    // there must stay the same.
    auto* agentColumn = new QVBoxLayout(agents_);
    agentColumn->setContentsMargins(0, 0, 0, 0);
    agentColumn->setSpacing(8);
    assign_->setObjectName(QStringLiteral("assignButton"));
    connect(assign_, &QPushButton::clicked, this, &AssignAgentScreen::assign);
    // A running request changes what may be pressed, so its start and its end both redraw the
    // button and the photo card.
    connect(this, &AppScreen::busyChanged, this, &AssignAgentScreen::redraw);
    connect(photo_, &PhotoCaptureCard::photoChanged, this, &AssignAgentScreen::redraw);

    auto* orderCard = new SurfaceCard;
    orderCard->setObjectName(QStringLiteral("assignOrderCard"));
    for (QLabel* label : { orderLabel_, customerLabel_, currentAgent_ }) {
        orderCard->contentLayout()->addWidget(label);
    }
    auto* noticeCard = new SurfaceCard(unsavedNotice_);
    noticeCard->setObjectName(QStringLiteral("assignNoticeCard"));
    auto* emptyCard = new SurfaceCard(noAgents_);
    emptyCard->setObjectName(QStringLiteral("assignEmptyCard"));

    QVBoxLayout* column = body();
    column->setSpacing(12);
    column->addWidget(orderCard);
    column->addWidget(noticeCard);
    column->addWidget(photo_);
    column->addWidget(searchLabel_);
    column->addWidget(search_);
    column->addWidget(agents_);
    column->addWidget(emptyCard);
    column->addWidget(assign_, 0, Qt::AlignLeft);
    column->addStretch(1);

    // An error or a load without a value leaves the list empty instead of keeping old agents.
    // Pointers from selectedAgent go stale here, as they point into eligible_.
    bind(offlineAgentsProvider, [this](const AsyncValue<QList<DeliveryAgent>>& agents) {
        eligible_.clear();
        for (const DeliveryAgent& agent :
            agents.valueOrNull() ? *agents.valueOrNull() : QList<DeliveryAgent>()) {
            if (agent.isActive && full_pull::isServerId(agent.id)) {
                eligible_.append(agent);
            }
        }
        redraw();
    });
    bind(offlineOrdersProvider, [this](const AsyncValue<RowSnapshot<DeliveryOrder>>& orders) {
        order_.reset();
        // A failed load counts as loaded too: otherwise the default selection would wait for an
        // order that is not coming.
        ordersLoaded_ = orders.hasValue() || orders.hasError();
        if (orderId_ && orders.valueOrNull()) {
            for (const DeliveryOrder& order : *orders.valueOrNull()) {
                if (order.id == *orderId_) {
                    order_ = order;
                    break;
                }
            }
        }
        redraw();
    });
    retranslate();
}

// Defined here and not in the header, where BusyButton is only declared: the conversion to
// QPushButton needs the full class.
QPushButton* AssignAgentScreen::assignButton() const
{
    return assign_;
}

void AssignAgentScreen::retranslate()
{
    searchLabel_->setText(t("agents.search", "Search agents"));
    search_->setPlaceholderText(t("agents.search_hint", "Name or mobile number"));
    clear_->setToolTip(plainToolTip(t("common.clear_search", "Clear search")));
    unsavedNotice_->setText(t("orders.assign.unsaved_notice",
        "This order is still being saved. Assign an agent after it is saved."));
    photo_->setTexts(texts(),
        { .title = t("orders.parcel_image", "Parcel image"),
            .captureLabel = t("orders.capture_parcel_image", "Capture parcel image"),
            .removeTooltip = t("common.remove_image", "Remove image") });
    redraw();
}

// Keeps the order of eligible_, and an empty query lets every eligible agent through. query_ is
// already in lower case, so only the agent's own fields are lowered here; the match may start
// anywhere in the name or number.
QList<DeliveryAgent> AssignAgentScreen::filtered() const
{
    if (query_.isEmpty()) {
        return eligible_;
    }
    QList<DeliveryAgent> found;
    for (const DeliveryAgent& agent : eligible_) {
        if (agent.name.toLower().contains(query_) || agent.mobileNumber.toLower().contains(query_)) {
            found.append(agent);
        }
    }
    return found;
}

// Looks in eligible_ and not in listed_, so a search does not by itself decide whether the chosen
// id still exists. The result is null without a choice or when that agent is gone, and it must not
// be kept across a change of eligible_.
const DeliveryAgent* AssignAgentScreen::selectedAgent() const
{
    for (const DeliveryAgent& agent : eligible_) {
        if (selectedId_ && agent.id == *selectedId_) {
            return &agent;
        }
    }
    return nullptr;
}

// False as well when no order was found, which is why redraw tests order_ separately before it
// shows the notice about an unsaved order.
bool AssignAgentScreen::orderSaved() const
{
    return order_ && full_pull::isServerId(order_->id);
}

void AssignAgentScreen::applyDefaultSelection()
{
    // Not before the order is known: its current agent comes first. Until the
    // user picks a row, the choice follows the order. A chosen agent who drops
    // out of the list stays chosen, with nothing to assign to, until another
    // is chosen or the agent is back.
    if (orderId_ && !ordersLoaded_) {
        return;
    }
    const std::optional<QString> current = order_ ? order_->assignedAgentId : std::nullopt;
    const bool currentListed = current
        && std::any_of(
            listed_.begin(), listed_.end(), [&](const DeliveryAgent& agent) { return agent.id == *current; });
    // With a1, a2 and a3 listed and a2 on the order, a2 is chosen. Without an agent on the order
    // the next branch picks a1, but only if nothing is chosen yet.
    if (!chosenByUser_ && currentListed) {
        selectedId_ = current;
    } else if (!selectedId_ && !listed_.isEmpty()) {
        selectedId_ = listed_.front().id;
    }
}

// Moves the choice along with the matches, so that the button does not act on an agent the search
// has hidden. With Ali, Ben and Carl eligible and Ben chosen, typing " CAR " gives the query "car"
// and selects Carl. Clearing the text keeps Carl if the user had picked a row; otherwise redraw
// returns to the order's current agent when he is listed.
void AssignAgentScreen::searchChanged(const QString& text)
{
    query_ = text.trimmed().toLower();
    clear_->setVisible(!text.isEmpty());
    const QList<DeliveryAgent> found = filtered();
    if (found.isEmpty()) {
        selectedId_.reset();
    } else if (!std::any_of(found.begin(), found.end(),
                   [&](const DeliveryAgent& agent) { return selectedId_ && agent.id == *selectedId_; })) {
        selectedId_ = found.front().id;
    }
    redraw();
}

// Draws everything from the fields and may be called at any time after construction, as often as
// needed. The rows are thrown away and made again each time, so nothing should hold on to a row or
// its radio button.
void AssignAgentScreen::redraw()
{
    const AppTranslations texts = this->texts();
    listed_ = filtered();
    applyDefaultSelection();
    // The parent is the card around the label. Hiding only the label would leave an empty card on
    // the screen.
    orderLabel_->parentWidget()->setVisible(order_.has_value());
    unsavedNotice_->parentWidget()->setVisible(order_ && !orderSaved());
    photo_->setVisible(order_.has_value());
    photo_->setEnabled(!isBusy());
    if (order_) {
        orderLabel_->setText(order_->orderNumber);
        showRecordText(customerLabel_, order_->customerName);
        currentAgent_->setVisible(order_->assignedAgentName.has_value());
        currentAgent_->setText(texts.t("orders.current_agent", "Current agent") + u": "
            + order_->assignedAgentName.value_or(QString()));
    }
    clear_->setVisible(!search_->text().isEmpty());

    auto* column = static_cast<QVBoxLayout*>(agents_->layout());
    clearLayout(column);
    const std::optional<QString> current = order_ ? order_->assignedAgentId : std::nullopt;
    for (const DeliveryAgent& agent : listed_) {
        auto* card = new SurfaceCard;
        card->setObjectName(QStringLiteral("assignAgentRow"));
        auto* radio = new QRadioButton(agent.name);
        radio->setObjectName(QStringLiteral("assignAgentRadio"));
        radio->setProperty("agentId", agent.id);
        radio->setChecked(selectedId_ && agent.id == *selectedId_);
        group_->addButton(radio);
        // The id is captured by value, because the redraw replaces listed_ and the loop's
        // reference with it. The signal is clicked and not toggled, so a check set by code does
        // not count as the user's choice.
        connect(radio, &QRadioButton::clicked, this, [this, id = agent.id] {
            selectedId_ = id;
            chosenByUser_ = true;
            redraw();
        });
        auto* line = new QHBoxLayout;
        line->addWidget(radio);
        if (current && agent.id == *current) {
            auto* tag = new QLabel(texts.t("common.current", "Current"));
            tag->setObjectName(QStringLiteral("assignCurrentTag"));
            setTextStyle(tag, TextStyle::labelLarge, TextTone::primary);
            line->addWidget(tag);
        }
        line->addStretch(1);
        card->contentLayout()->addLayout(line);
        card->contentLayout()->addWidget(
            wrappedLabel(agent.mobileNumber, TextStyle::bodySmall, TextTone::variant));
        column->addWidget(card);
    }
    noAgents_->parentWidget()->setVisible(listed_.isEmpty());
    // An empty list has two causes: no eligible agent at all, or a search that matches none of
    // them.
    noAgents_->setText(eligible_.isEmpty()
            ? texts.t("agents.empty.active_delivery", "No active delivery agents available.")
            : texts.t("agents.empty.search", "No agents match this search."));

    assign_->setLabels(order_ && order_->assignedAgentId
            ? texts.t("orders.reassign_delivery_agent", "Reassign Delivery Agent")
            : texts.t("orders.assign_delivery_agent", "Assign Delivery Agent"),
        texts.t("common.saving", "Saving..."));
    assign_->setSaving(isBusy());
    // These are the same three conditions that assign and sendAssignment test, so a change to one
    // belongs in all of them.
    assign_->setEnabled(orderSaved() && selectedAgent() != nullptr && !isBusy());
    orderTabs();
}

// Links neighbours in pairs: one photo button, the search, two radios and the assign button make
// five entries and four links. The search field and the assign button are in the chain even when
// there are no rows.
void AssignAgentScreen::orderTabs()
{
    // The photo card and the agent rows are drawn anew; the keyboard still
    // goes through the screen from top to bottom.
    QList<QWidget*> chain = photo_->findChildren<QWidget*>();
    chain.removeIf([](const QWidget* widget) { return !(widget->focusPolicy() & Qt::TabFocus); });
    chain.append(search_);
    for (QRadioButton* radio : agents_->findChildren<QRadioButton*>()) {
        chain.append(radio);
    }
    chain.append(assign_);
    for (qsizetype i = 1; i < chain.size(); ++i) {
        setTabOrder(chain[i - 1], chain[i]);
    }
}

// Only decides whether to ask first; the request itself is left to sendAssignment. Leaving the
// question with a no changes nothing.
void AssignAgentScreen::assign()
{
    const DeliveryAgent* agent = selectedAgent();
    if (!agent || !orderSaved() || isBusy()) {
        return;
    }
    // An order out on the road is taken from its agent only after a warning:
    // what he collects at the door before he hears of it stays his to hand over.
    const bool onTheRoad = order_->status == OrderStatus::outForDelivery && order_->assignedAgentId
        && *order_->assignedAgentId != agent->id;
    if (!onTheRoad) {
        sendAssignment();
        return;
    }
    run(
        dialogs().confirm(this,
            { .title = t("orders.reassign_out.title", "Take the order off the road?"),
                .message
                = t("orders.reassign_out.message",
                    "{agent} has this order out for delivery. If he delivers it before he hears of this, his "
                    "delivery and what he collected stay recorded against him.")
                      .replace(QStringLiteral("{agent}"), order_->assignedAgentName.value_or(QString())),
                .cancelLabel = t("common.cancel", "Cancel"),
                .confirmLabel = t("orders.reassign_delivery_agent", "Reassign Delivery Agent") }),
        [this](bool confirmed) {
            if (confirmed) {
                sendAssignment();
            }
        },
        logFailure("Asking before re-assigning"));
}

void AssignAgentScreen::sendAssignment()
{
    // Looked up anew instead of being handed over by assign: while the question is open, a binding
    // can replace the agents or the order, and an earlier pointer would then be stale.
    const DeliveryAgent* agent = selectedAgent();
    if (!agent || !orderSaved() || isBusy()) {
        return;
    }
    runBusy(
        container().read(ordersRepositoryProvider)->assignAgent(*agent, *order_, photo_->photoPath()),
        [this] {
            AppFeedback().showSnackBar(FeedbackKind::info, t("orders.agent_assigned", "Agent assigned."));
            router().go(RouteNames::readyOrders);
        },
        // The HTTP layer has shown the refusal; the selection and the photo stay for another try.
        logFailure("Assigning an agent", QtDebugMsg));
}

} // namespace dovrenta

#include "moc_assign_agent_screen.cpp"
