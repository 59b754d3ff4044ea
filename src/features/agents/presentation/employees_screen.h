#pragma once

#include "core/database/tables/local_users.h"
#include "shared/widgets/app_screen.h"

#include <QSet>

#include <exception>

class QPushButton;

namespace dovrenta {

class AsyncView;

// Every local member of staff of every role ("employees"), by name, with
// filters by role and by inactivity; pulls the three directories itself on
// opening and on refresh. A member opens the details of the directory of
// their first role that has one.
class EmployeesScreen : public AppScreen {
    Q_OBJECT

public:
    EmployeesScreen(ShellServices& shell, const RouteEntry& entry, QWidget* parent = nullptr);

    AsyncView* view() const { return view_; }
    QPushButton* createButton() const { return create_; }
    // The filter chips: "All", the eight roles (by their "role" property) and "Inactive".
    QList<QPushButton*> filterChips() const;
    // The members shown, in order.
    const QList<LocalUser>& shownEmployees() const { return shown_; }
    // Opens the details of `employee` as a press on their tile does.
    void openEmployee(const LocalUser& employee);

protected:
    void retranslate() override;

private:
    // Pulls every staff directory from the service.
    void pull();
    void redraw();
    void showFilters();
    QWidget* tile(const LocalUser& employee);

    std::optional<QList<LocalUser>> employees_;
    // Why the last pull of the directories failed; none after a success.
    std::exception_ptr pullFailure_;
    QStringList selected_;
    bool inactiveOnly_ = false;
    QList<LocalUser> shown_;
    QWidget* filters_;
    QLabel* filterTitle_;
    QLabel* filterSubtitle_;
    QPushButton* create_;
    QLabel* listTitle_;
    QLabel* listSubtitle_;
    QWidget* tiles_;
    QLabel* emptyFiltered_;
    AsyncView* view_;
};

} // namespace dovrenta
