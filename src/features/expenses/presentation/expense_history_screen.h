#pragma once

#include "core/sync/app_sync_state.h"
#include "features/expenses/data/delivery_expense.h"
#include "shared/widgets/app_screen.h"

#include <QDate>

class QLineEdit;
class QToolButton;

namespace dovrenta {

class AsyncView;
class SyncEmptyState;

// The stored expenses, newest first ("adminExpenses", "expenses"): a card per
// expense with its type, for whom, by whom, the notes and the amount; the
// list can be narrowed to one day of expense. Pulls the expenses when they
// are stale; a failed pull shows only while nothing is stored.
class ExpenseHistoryScreen : public AppScreen {
    Q_OBJECT

public:
    ExpenseHistoryScreen(ShellServices& shell, const RouteEntry& entry, QWidget* parent = nullptr);

    QToolButton* addButton() const { return add_; }
    QLineEdit* dateField() const { return date_; }
    AsyncView* view() const { return view_; }
    QLabel* countLabel() const { return count_; }
    // The expenses shown, in order.
    const QList<DeliveryExpense>& shownExpenses() const { return shown_; }
    // Shows only the expenses of `day` (a null date shows all).
    void filterByDate(const QDate& day);

protected:
    void retranslate() override;

private:
    void pickDay();
    void redraw();
    QWidget* card(const DeliveryExpense& expense) const;

    bool adminMode_;
    std::optional<QList<DeliveryExpense>> stored_;
    QList<DeliveryExpense> shown_;
    QDate day_;
    ResourceSyncState syncState_;
    bool offline_ = false;
    QToolButton* add_;
    QLabel* dateLabel_;
    QLineEdit* date_;
    QAction* clearDate_;
    QLabel* count_;
    QLabel* subtitle_;
    QWidget* content_;
    QWidget* cards_;
    SyncEmptyState* empty_;
    AsyncView* view_;
};

} // namespace dovrenta
