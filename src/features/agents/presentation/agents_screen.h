#pragma once

#include "core/sync/app_sync_state.h"
#include "features/agents/data/delivery_agent.h"
#include "features/agents/presentation/staff_directory_texts.h"
#include "features/reports/data/daily_report.h"
#include "shared/widgets/app_screen.h"

#include <QHash>

class QLineEdit;
class QToolButton;

namespace dovrenta {

class AsyncView;
class SyncEmptyState;

// The list of one staff directory ("agents", "admins", "receptionists"): its
// local members with the signed-in user added when missing, a search by name
// or mobile number, and cards that open a member's details, edit form or
// delete confirmation. Pulls the directory when it is stale.
class AgentsScreen : public AppScreen {
    Q_OBJECT

public:
    AgentsScreen(ShellServices& shell, const RouteEntry& entry, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return search_; }
    QToolButton* addButton() const { return add_; }
    AsyncView* view() const { return view_; }
    // The members shown, in order.
    const QList<DeliveryAgent>& shownEntries() const { return shown_; }
    QLabel* countLabel() const { return count_; }
    // Asks "Delete {singular}?" and deletes the member, as a card's Delete does.
    void deleteEntry(const DeliveryAgent& member);

protected:
    void retranslate() override;

private:
    QList<DeliveryAgent> entries() const;
    void redraw();
    QWidget* card(const DeliveryAgent& member, bool isMe);

    const StaffDirectoryScreens& directory_;
    std::optional<QList<DeliveryAgent>> listed_;
    ResourceSyncState syncState_;
    bool offline_ = false;
    QList<DeliveryAgent> shown_;
    // Each agent's line of today's report, by id.
    QHash<QString, AgentPerformance> today_;
    QToolButton* add_;
    QLabel* searchLabel_;
    QLineEdit* search_;
    QAction* clear_;
    QLabel* count_;
    QLabel* subtitle_;
    QWidget* cards_;
    SyncEmptyState* empty_;
    AsyncView* view_;
};

} // namespace dovrenta
