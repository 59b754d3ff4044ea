#pragma once

#include "core/state/async_value.h"
#include "core/state/provider_container.h"
#include "features/tables/application/table_history_filters.h"
#include "shared/widgets/app_screen.h"

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace dovrenta {

class AsyncView;
class PickerList;

// The completed sessions of one table ("tableHistory"), narrowed by customer
// name and dates that travel in the route's query. A picked date reloads the
// list at once; Apply (or Enter in the customer field) writes the filters
// into the location, Clear removes them. Each session opens its orders and
// bills in a sheet (a click or Enter on its row). Nothing here changes data.
class TableHistoryScreen : public AppScreen {
    Q_OBJECT

public:
    // From this content width the filters stand in one row.
    static constexpr int filtersRowWidth = 760;
    // From this content width the sessions stand two to a row.
    static constexpr int twoColumnWidth = 1100;

    TableHistoryScreen(ShellServices& shell, const RouteEntry& entry, QWidget* parent = nullptr);

    const TableHistoryFilters& filters() const { return filters_; }
    AsyncView* view() const { return view_; }
    QLineEdit* customerField() const { return customer_; }
    QPushButton* fromField() const { return fromField_; }
    QPushButton* toField() const { return toField_; }
    PickerList* sessionList() const { return list_; }

protected:
    void retranslate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildFilters();
    // Follows the list of the filters as they stand now.
    void followList();
    void showList(const AsyncValue<QList<TableSessionSummary>>& sessions);
    void showSessions();
    void pickDate(bool from);
    void applyFilters();
    void clearFilters();
    void openSession(const TableSessionSummary& session);
    QString dateText(const std::optional<QDate>& date) const;
    // The session's customer, or "Walk-in customer".
    QString customerTitle(const TableSessionSummary& session) const;

    TableHistoryFilters filters_;
    TableSessionQuery shownKey_;
    ProviderSubscription listSubscription_;
    std::optional<QList<TableSessionSummary>> sessions_;
    QBoxLayout* filterFields_;
    QList<QLabel*> captions_; // of the customer, from and to fields
    QLineEdit* customer_;
    QPushButton* fromField_;
    QPushButton* toField_;
    QPushButton* clear_;
    QPushButton* apply_;
    AsyncView* view_;
    QLabel* emptyText_;
    PickerList* list_;
};

} // namespace dovrenta
