/*
 * Lists the stored expenses and keeps the list, its count and its loading, error and empty states
 * in step with the data. Two bindings feed it, one with the stored expenses and one with the state
 * of their sync; each stores what it got and calls redraw, which works out what is visible from
 * stored_, day_, syncState_ and offline_. Pulls are started on opening, on refresh and on retry,
 * and none of them hands its result to the screen directly: it arrives through the bindings.
 * filterByDate changes only day_ and its field, then redraws from the same stored list.
 */
#include "features/expenses/presentation/expense_history_screen.h"

#include "core/localization/api_message_texts.h"
#include "core/localization/money_text.h"
#include "core/localization/wire_value_text.h"
#include "core/sync/app_sync_controller.h"
#include "core/utils/business_clock.h"
#include "core/utils/clock.h"
#include "core/utils/money_format.h"
#include "features/expenses/data/expenses_repository.h"
#include "shared/router/app_router.h"
#include "shared/router/route_names.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/record_text.h"
#include "shared/theme/theme_colors.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/async_view.h"
#include "shared/widgets/date_picker_sheet.h"
#include "shared/widgets/form_rows.h"
#include "shared/widgets/surface_card.h"
#include "shared/widgets/sync_empty_state.h"
#include "shared/widgets/themed_icon.h"
#include "shared/widgets/widget_parts.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace dovrenta {

namespace {

// Shared by refresh and retry. The container is held by reference across the await, so it has to
// outlive the task.
QCoro::Task<> pullExpenses(ProviderContainer& container)
{
    auto syncing = container.read(appSyncControllerProvider.notifier()).syncResource(SyncResource::expenses);
    co_await std::move(syncing);
}

// Made by a free function because the button goes into the arguments of the base class, before
// add_ can be assigned; the constructor finds it again by this object name.
QToolButton* addExpenseButton()
{
    auto* button = new QToolButton;
    button->setObjectName(QStringLiteral("expenseAddButton"));
    return button;
}

} // namespace

ExpenseHistoryScreen::ExpenseHistoryScreen(ShellServices& shell, const RouteEntry& entry, QWidget* parent)
    : AppScreen(shell, entry,
        { .title = QStringLiteral("Expense History"),
            .actions = { addExpenseButton() },
            // Both variants are pages of the sidebar: top-level, without a way back.
            .showBack = false,
            .onRefresh = [&container = shell.container()] { return pullExpenses(container); } },
        parent)
    , adminMode_(entry.routeName() == RouteNames::adminExpenses)
    , dateLabel_(fieldLabel())
    , date_(new QLineEdit)
    , count_(textLabel(TextStyle::titleMedium))
    , subtitle_(textLabel(TextStyle::bodySmall, TextTone::variant))
    , content_(new QWidget)
    , cards_(new QWidget)
{
    add_ = page()->findChild<QToolButton*>(QStringLiteral("expenseAddButton"));
    add_->setIcon(AppIcons::icon(AppIcon::add, &ThemeColors::onSurface));
    const QString createRoute = adminMode_ ? RouteNames::adminExpenseCreate : RouteNames::expenseCreate;
    add_->setVisible(mayOpen(createRoute));
    connect(add_, &QToolButton::clicked, this, [this, createRoute] { router().go(createRoute); });

    date_->setObjectName(QStringLiteral("expenseDateFilter"));
    date_->setReadOnly(true);
    QAction* calendar = date_->addAction(
        AppIcons::icon(AppIcon::calendar, &ThemeColors::onSurfaceVariant), QLineEdit::LeadingPosition);
    connect(calendar, &QAction::triggered, this, &ExpenseHistoryScreen::pickDay);
    clearDate_ = date_->addAction(
        AppIcons::icon(AppIcon::close, &ThemeColors::onSurfaceVariant), QLineEdit::TrailingPosition);
    clearDate_->setVisible(false);
    connect(clearDate_, &QAction::triggered, this, [this] { filterByDate({}); });
    count_->setObjectName(QStringLiteral("expenseCount"));

    // redraw casts this layout back to QVBoxLayout and swaps cards_ in it, so both must stay. The
    // stretch keeps a short list at the top.
    auto* contentColumn = new QVBoxLayout(content_);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->addWidget(cards_);
    contentColumn->addStretch(1);
    empty_ = new SyncEmptyState(texts(), QString(), QString(), {}, false, AppIcon::receiptLong);
    empty_->setObjectName(QStringLiteral("expenseEmpty"));
    view_ = new AsyncView(texts(), content_, empty_);
    view_->setObjectName(QStringLiteral("expenseView"));
    // Retry pulls even when the data is not yet stale, unlike the pull made on opening.
    connect(view_, &AsyncView::retryRequested, this, [this] {
        run(
            pullExpenses(container()), [] {}, logFailure("Pulling the expenses"));
    });

    body()->setSpacing(12);
    body()->addWidget(labeledField(dateLabel_, date_));
    body()->addWidget(count_);
    body()->addWidget(subtitle_);
    body()->addWidget(view_, 1);

    bind(offlineExpensesProvider, [this](const AsyncValue<QList<DeliveryExpense>>& expenses) {
        // nullopt means no list has arrived yet, an empty list that nothing is stored. redraw
        // shows the first as loading.
        stored_ = expenses.valueOrNull() ? std::optional(*expenses.valueOrNull()) : std::nullopt;
        redraw();
    });
    bind(appSyncControllerProvider, [this](const AppSyncState& state) {
        syncState_ = state.resource(SyncResource::expenses);
        offline_ = state.isOffline;
        redraw();
    });
    run(
        container().read(appSyncControllerProvider.notifier()).syncResourceIfStale(SyncResource::expenses),
        [] {}, logFailure("Pulling the expenses"));
    retranslate();
}

void ExpenseHistoryScreen::retranslate()
{
    const AppTranslations texts = this->texts();
    add_->setToolTip(plainToolTip(texts.t("expenses.add", "Add expense")));
    dateLabel_->setText(texts.t("expenses.filter.date", "Filter by date"));
    date_->setPlaceholderText(texts.t("expenses.filter.any_date", "Any date"));
    clearDate_->setToolTip(plainToolTip(texts.t("expenses.filter.clear", "Show every date")));
    subtitle_->setText(texts.t("expenses.history", "Expense history"));
    empty_->setTexts(texts, texts.t("expenses.empty.title", "No expenses found"),
        texts.t("expenses.empty.message", "Expenses added by admins or agents will appear here."));
    empty_->retranslate(texts);
    view_->retranslate(texts);
    // The cards and the count carry translated texts and are built in redraw, so it runs last.
    redraw();
}

// An invalid date clears the field, hides the clear button and lets every stored expense through
// again.
void ExpenseHistoryScreen::filterByDate(const QDate& day)
{
    day_ = day;
    date_->setText(day.isValid() ? texts().locale().toString(day, QStringLiteral("dd MMM yyyy")) : QString());
    clearDate_->setVisible(day.isValid());
    redraw();
}

void ExpenseHistoryScreen::pickDay()
{
    // Today comes from the same business clock as the filter, so the day offered first matches the
    // day the list counts by. The picker runs from five years back to one year ahead.
    const QDate today = BusinessClock::businessDate(Clock::current().now());
    run(
        pickDate(dialogs(), texts(), this,
            { .title = t("expenses.filter.date", "Filter by date"),
                .first = today.addYears(-5),
                .initial = day_.isValid() ? day_ : today,
                .last = today.addYears(1) }),
        [this](const std::optional<QDate>& day) {
            // No day means nothing was chosen, and the present filter stays.
            if (day) {
                filterByDate(*day);
            }
        },
        logFailure("Choosing a day of expenses"));
}

void ExpenseHistoryScreen::redraw()
{
    const AppTranslations texts = this->texts();
    const QList<DeliveryExpense> stored = stored_.value_or(QList<DeliveryExpense>());
    shown_.clear();
    for (const DeliveryExpense& expense : stored) {
        // The business day (India), whatever the machine's zone, as the reports count it.
        if (!day_.isValid() || BusinessClock::businessDate(expense.expenseDate) == day_) {
            shown_.append(expense);
        }
    }
    count_->setText(texts.plural("expenses.count", shown_.size(), "{count} expense", "{count} expenses"));
    // Both tests look at the stored list, not the filtered one. With 12 expenses stored, a running
    // or failed sync still shows the cards; with none stored, a running sync shows loading and a
    // finished one with an error message shows the error. If 12 are stored and the chosen day
    // matches none, the empty state shows with a count of 0.
    const bool loading = stored.isEmpty() && (syncState_.isSyncing || !stored_);
    const bool failed = !loading && stored.isEmpty() && syncState_.errorMessage;
    // A list that could not load counts nothing.
    count_->setVisible(!failed);

    if (loading) {
        view_->showLoading();
        return;
    }
    if (failed) {
        view_->showError(texts.t("expenses.load_error", "Could not load expenses") + u'\n'
            + translatedApiMessage(texts, *syncState_.errorMessage));
        return;
    }
    if (shown_.isEmpty()) {
        empty_->setSyncState(syncState_, offline_);
        view_->showEmpty();
        return;
    }
    // The cards are built aside and take the old widget's place in one step, which keeps them
    // ahead of the stretch.
    auto* fresh = new QWidget;
    auto* column = new QVBoxLayout(fresh);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    for (const DeliveryExpense& expense : shown_) {
        column->addWidget(card(expense));
    }
    static_cast<QVBoxLayout*>(content_->layout())->replaceWidget(cards_, fresh);
    retireLater(cards_);
    // cards_ must name the widget now in the layout, since the next redraw replaces that one.
    cards_ = fresh;
    view_->showContent();
}

// An absent name and an empty one are treated alike and get no line. For an owner Front Desk, no
// creator and no notes, the small text reads "For: Front Desk" and below it "No notes".
QWidget* ExpenseHistoryScreen::card(const DeliveryExpense& expense) const
{
    const AppTranslations texts = this->texts();
    QStringList lines;
    if (expense.ownerUserName && !expense.ownerUserName->isEmpty()) {
        lines.append(texts.t("expenses.owner.prefix", "For") + u": " + *expense.ownerUserName);
    }
    if (expense.createdByUserName && !expense.createdByUserName->isEmpty()) {
        lines.append(texts.t("common.created_by", "Created by") + u": " + *expense.createdByUserName);
    }
    lines.append(expense.notes ? *expense.notes : texts.t("common.no_notes", "No notes"));

    auto* card = new SurfaceCard;
    card->setObjectName(QStringLiteral("expenseCard"));
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new ThemedIcon(AppIcon::receiptLong, 24, &ThemeColors::primary), 0, Qt::AlignTop);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(wrappedLabel(
        wireValueText(texts, QStringLiteral("expense.type"), expenseTypeName(expense.expenseType)),
        TextStyle::titleSmall));
    names->addWidget(wrappedLabel(lines.join(u'\n'), TextStyle::bodySmall, TextTone::variant));
    row->addLayout(names, 1);
    QLabel* amount = wrappedLabel(moneyText(texts, expense.amount), TextStyle::titleSmall);
    amount->setObjectName(QStringLiteral("expenseAmount"));
    // The amount stays on one line; the texts beside it have the stretch and wrap instead.
    amount->setWordWrap(false);
    row->addWidget(amount, 0, Qt::AlignTop);
    card->contentLayout()->addLayout(row);
    return card;
}

} // namespace dovrenta

#include "moc_expense_history_screen.cpp"
