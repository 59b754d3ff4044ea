/*
 * Runs the form for a new expense and turns its input into one addExpense call. Provider bindings
 * keep admins_, agents_ and orders_ current and refill the menus from those copies, so a menu can
 * also be rebuilt without asking a provider again. selectedUserId_ holds whom the expense is for
 * and lives apart from the menu, which is why a refill does not lose the choice. save reads the
 * widgets, checks them against the same user list that feeds the menu, and passes the draft to
 * runBusy; the busy state then comes back through redraw, which sets the Save button.
 */
#include "features/expenses/presentation/expense_form_screen.h"

#include "core/feedback/app_feedback.h"
#include "core/localization/wire_value_text.h"
#include "core/utils/clock.h"
#include "core/utils/form_validators.h"
#include "features/agents/data/agents_repository.h"
#include "features/auth/application/auth_controller.h"
#include "features/expenses/data/expenses_repository.h"
#include "features/orders/data/orders_repository.h"
#include "features/payments/application/payment_amount.h"
#include "shared/router/app_router.h"
#include "shared/router/route_names.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/form_rows.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace dovrenta {

namespace {

QList<DeliveryAgent> listedOrNone(const AsyncValue<QList<DeliveryAgent>>& value)
{
    return value.valueOrNull() ? *value.valueOrNull() : QList<DeliveryAgent>();
}

// Sets the menu's entries (text, id) and selects `selected`, without signals.
void fillMenu(QComboBox* menu, const QList<std::pair<QString, QString>>& entries, const QString& selected)
{
    const QSignalBlocker quiet(menu);
    menu->clear();
    for (const auto& [text, id] : entries) {
        menu->addItem(text, id);
    }
    // findData gives -1 for an id that is no longer among the entries, and max turns that into 0,
    // the first entry. In the order menu that is the entry for no order.
    menu->setCurrentIndex(std::max(0, menu->findData(selected)));
}

} // namespace

// People are compared by id alone, and the two lists are joined without removing duplicates. With
// admin A and agents B and C, user D gives D, A, B, C, while user B gives A, B, C; without a user
// the joined list comes back unchanged.
QList<DeliveryAgent> expenseUsers(const QList<DeliveryAgent>& admins, const QList<DeliveryAgent>& agents,
    const std::optional<AppUser>& user)
{
    QList<DeliveryAgent> users = admins + agents;
    const bool listed = user && std::any_of(users.begin(), users.end(), [&](const DeliveryAgent& entry) {
        return entry.id == user->id;
    });
    if (user && !listed) {
        users.prepend(DeliveryAgent { .id = user->id,
            .name = user->name,
            .mobileNumber = user->mobileNumber,
            .isActive = user->isActive,
            .roles = { appRoleSlug(user->role) } });
    }
    return users;
}

ExpenseFormScreen::ExpenseFormScreen(ShellServices& shell, const RouteEntry& entry, QWidget* parent)
    : AppScreen(shell, entry, { .title = QStringLiteral("Add Expense"), .showBack = true }, parent)
    , adminMode_(entry.routeName() == RouteNames::adminExpenseCreate)
    , typeLabel_(fieldLabel())
    , type_(new QComboBox)
    , amountLabel_(fieldLabel())
    , amount_(new QLineEdit)
    , orderLabel_(fieldLabel())
    , order_(new QComboBox)
    , notesLabel_(fieldLabel())
    , notes_(new QPlainTextEdit)
    , save_(new QPushButton)
{
    const std::optional<AppUser> user = container().read(authControllerProvider);
    if (user) {
        selectedUserId_ = user->id;
    }
    type_->setObjectName(QStringLiteral("expenseType"));
    // The entries start without text and carry the enum value as an int; retranslate reads that
    // int back to write the text, so the data must stay a valid ExpenseType.
    for (const ExpenseType type : allExpenseTypes) {
        type_->addItem(QString(), QVariant::fromValue(int(type)));
    }
    amount_->setObjectName(QStringLiteral("expenseAmount"));
    amount_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    order_->setObjectName(QStringLiteral("expenseOrder"));
    notes_->setObjectName(QStringLiteral("expenseNotes"));
    notes_->setTabChangesFocus(true);
    notes_->setFixedHeight(notes_->fontMetrics().lineSpacing() * 3 + 16);
    save_->setObjectName(QStringLiteral("expenseSave"));
    setButtonStyle(save_, ButtonStyle::filled);

    QVBoxLayout* column = body();
    column->setSpacing(12);
    // Only the office books for others, and only with the right to.
    if (adminMode_ && user && user->hasPermission(expensesForOthersPermission)) {
        expenseForLabel_ = fieldLabel();
        expenseFor_ = new QComboBox;
        expenseFor_->setObjectName(QStringLiteral("expenseFor"));
        column->addWidget(labeledField(expenseForLabel_, expenseFor_));
        // activated comes only from a choice by the user, not from fillMenu, so a refill does not
        // overwrite selectedUserId_.
        connect(expenseFor_, &QComboBox::activated, this,
            [this](int index) { selectedUserId_ = expenseFor_->itemData(index).toString(); });
        bind(offlineAdminsProvider, [this](const AsyncValue<QList<DeliveryAgent>>& admins) {
            admins_ = listedOrNone(admins);
            showUsers();
        });
        bind(offlineAgentsProvider, [this](const AsyncValue<QList<DeliveryAgent>>& agents) {
            agents_ = listedOrNone(agents);
            showUsers();
        });
    }
    column->addWidget(labeledField(typeLabel_, type_));
    column->addWidget(labeledField(amountLabel_, amount_));
    column->addWidget(labeledField(orderLabel_, order_));
    column->addWidget(labeledField(notesLabel_, notes_));
    column->addWidget(save_, 0, Qt::AlignLeft);
    column->addStretch(1);
    if (expenseFor_ != nullptr) {
        setTabOrder(expenseFor_, type_);
    }
    setTabOrder(type_, amount_);
    setTabOrder(amount_, order_);
    setTabOrder(order_, notes_);
    setTabOrder(notes_, save_);

    // click does nothing on a disabled button, so Return in the amount cannot start a second save
    // while one is running.
    connect(amount_, &QLineEdit::returnPressed, save_, &QPushButton::click);
    connect(save_, &QPushButton::clicked, this, &ExpenseFormScreen::save);
    connect(this, &AppScreen::busyChanged, this, &ExpenseFormScreen::redraw);
    bind(offlineOrdersProvider, [this](const AsyncValue<RowSnapshot<DeliveryOrder>>& orders) {
        // Cleared first, so an update without a value leaves no old orders in the menu.
        orders_.clear();
        if (const RowSnapshot<DeliveryOrder>* rows = orders.valueOrNull()) {
            std::copy(rows->begin(), rows->end(), std::back_inserter(orders_));
        }
        showOrders();
    });
    // The labels and type entries have no text until this call. A virtual call from the base
    // constructor would not have reached this class.
    retranslate();
}

void ExpenseFormScreen::retranslate()
{
    const AppTranslations texts = this->texts();
    if (expenseForLabel_ != nullptr) {
        expenseForLabel_->setText(texts.t("expenses.field.expense_for", "Expense for"));
    }
    typeLabel_->setText(texts.t("expenses.field.type", "Expense Type"));
    for (int index = 0; index < type_->count(); ++index) {
        type_->setItemText(index,
            wireValueText(texts, QStringLiteral("expense.type"),
                expenseTypeName(ExpenseType(type_->itemData(index).toInt()))));
    }
    amountLabel_->setText(texts.t("field.amount", "Amount"));
    orderLabel_->setText(texts.t("expenses.field.related_order_optional", "Related Order Optional"));
    notesLabel_->setText(texts.t("field.notes", "Notes"));
    // The order menu is refilled because its first entry is translated; the user menu holds only
    // names and needs no new text.
    showOrders();
    redraw();
}

// Needs expenseFor_ to exist; the bindings that call it are made only together with that menu.
void ExpenseFormScreen::showUsers()
{
    const std::optional<AppUser> user = container().read(authControllerProvider);
    QList<std::pair<QString, QString>> entries;
    for (const DeliveryAgent& entry : expenseUsers(admins_, agents_, user)) {
        entries.append({ entry.name, entry.id });
    }
    fillMenu(expenseFor_, entries, selectedUserId_.value_or(QString()));
}

void ExpenseFormScreen::showOrders()
{
    // Read before fillMenu clears the menu. On the first call the menu is empty, which gives an
    // empty id and so selects the first entry.
    const QString selected = order_->currentData().toString();
    QList<std::pair<QString, QString>> entries { { t("expenses.no_related_order", "No related order"), {} } };
    for (const DeliveryOrder& order : orders_) {
        entries.append({ order.orderNumber + u" - " + order.customerName, order.id });
    }
    fillMenu(order_, entries, selected);
}

void ExpenseFormScreen::redraw()
{
    save_->setEnabled(!isBusy());
    save_->setText(isBusy() ? t("common.saving", "Saving...") : t("expenses.save", "Save Expense"));
}

void ExpenseFormScreen::save()
{
    if (isBusy()) {
        return;
    }
    const AppFeedback feedback;
    const std::optional<qint64> paise = parsePaise(amount_->text());
    if (!paise || *paise <= 0) {
        feedback.showSnackBar(
            FeedbackKind::warning, t("expenses.error.valid_amount", "Enter a valid expense amount."));
        return;
    }
    const std::optional<AppUser> user = container().read(authControllerProvider);
    if (!user) {
        feedback.showSnackBar(FeedbackKind::warning, t("auth.error.sign_in_again", "Please sign in again."));
        return;
    }
    // Without the menu the expense is the signed-in user's own.
    const QString userId = expenseFor_ != nullptr ? selectedUserId_.value_or(user->id) : user->id;
    // Looked up again for the name and to refuse an id that has left the lists. Without the menu
    // nothing fills admins_ and agents_, so the list holds just the signed-in user and the search
    // succeeds.
    const QList<DeliveryAgent> users = expenseUsers(admins_, agents_, user);
    const auto chosen = std::find_if(
        users.begin(), users.end(), [&userId](const DeliveryAgent& entry) { return entry.id == userId; });
    if (chosen == users.end()) {
        feedback.showSnackBar(FeedbackKind::warning, t("expenses.error.select_user", "Select expense user."));
        return;
    }
    const QString orderId = order_->currentData().toString();
    // The empty id of the first order entry becomes nullopt, so a missing order is not passed on
    // as a blank string. The expense is dated at the moment of saving, not when the form was
    // opened.
    ExpenseDraft draft { .agentId = chosen->id,
        .ownerUserName = chosen->name,
        .orderId = orderId.isEmpty() ? std::nullopt : std::optional(orderId),
        .expenseType = ExpenseType(type_->currentData().toInt()),
        .amountPaise = *paise,
        .expenseDate = Clock::current().now(),
        .notes = FormValidators::optionalText(notes_->toPlainText()) };
    // draft is moved away here and must not be read afterwards. Only success leaves the form,
    // going to the history of the same variant.
    runBusy(
        container().read(expensesRepositoryProvider)->addExpense(std::move(draft)),
        [this](const DeliveryExpense&) {
            AppFeedback().showSnackBar(FeedbackKind::info, t("expenses.saved", "Expense saved."));
            router().go(adminMode_ ? RouteNames::adminExpenses : RouteNames::expenses);
        },
        // The service's refusal has been shown by the HTTP layer; the input stays.
        logFailure("Saving an expense"));
}

} // namespace dovrenta

#include "moc_expense_form_screen.cpp"
