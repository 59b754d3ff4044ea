#pragma once

#include "features/agents/data/delivery_agent.h"
#include "features/agents/presentation/staff_directory_texts.h"
#include "features/reports/data/daily_report.h"
#include "shared/widgets/app_screen.h"

class QPushButton;
class QToolButton;

namespace dovrenta {

// One member of a staff directory ("agentDetails", "adminDetails",
// "receptionistDetails"): name, number, status, roles and, for delivery
// agents, their figures, each under its period: today's by the reports' rule
// (what was collected and where it went, expenses and the estimated
// handover) and the directory's all-time ones; edit, and delete for users
// who may delete staff.
class AgentDetailScreen : public AppScreen {
    Q_OBJECT

public:
    AgentDetailScreen(ShellServices& shell, const RouteEntry& entry, QWidget* parent = nullptr);

    QToolButton* editButton() const { return edit_; }
    QPushButton* deleteButton() const { return delete_; }
    QWidget* shown() const { return shown_; }

protected:
    void retranslate() override;

private:
    void redraw();
    QWidget* memberCard(const DeliveryAgent& member);
    void confirmDelete(const DeliveryAgent& member);

    const StaffDirectoryScreens& directory_;
    QString memberId_;
    std::optional<DeliveryAgent> member_;
    // The member's line of today's report; none before it is read.
    std::optional<AgentPerformance> today_;
    QToolButton* edit_;
    QPushButton* delete_ = nullptr;
    QWidget* shown_ = nullptr;
};

} // namespace dovrenta
