#pragma once

#include "core/sync/sync_resource.h"
#include "features/dashboard/presentation/dashboard_figures.h"
#include "features/dashboard/presentation/stat_grid_layout.h"
#include "shared/theme/app_icons.h"
#include "shared/widgets/app_screen.h"

#include <functional>

namespace dovrenta {

class ActionTile;
class DashboardErrorCard;
class SectionHeader;
class StatCard;

// One figure card of a dashboard: its English label, icon and value text in
// the selected language (an amount nobody knows reads as unknown).
struct DashboardStat {
    QString label;
    AppIcon icon;
    std::function<QString(const DashboardSummary&, const AppTranslations&)> value;
};

// One quick action of a dashboard: English title and subtitle, icon and the
// route it goes to.
struct DashboardAction {
    QString title;
    QString subtitle;
    AppIcon icon;
    QString routeName;
};

// What sets one dashboard apart from the other.
struct DashboardLayout {
    QString title;
    QString todaySubtitle;
    QString actionsTitle;
    QString actionsSubtitle;
    QList<DashboardStat> stats;
    QList<DashboardAction> actions;
    const StreamProvider<std::optional<DashboardSnapshot>>* snapshot;
    const StreamProvider<DashboardSummary>* localFigures;
    // The pulls behind the local figures: once one has succeeded, local zeros are figures.
    QList<SyncResource> supportingResources;
    bool countsActiveAgents = false;
};

// A start screen of today's figures and quick actions: the "Today" header,
// the error card, the grid of figure cards (or of placeholders while there
// are no figures) and the actions. The figures are the service's stored
// snapshot of the business day, else those computed from the local tables
// (dashboardShown), again at the turn of the day. It
// pulls the dashboard on first show when it is a minute old, and always on
// Refresh and Retry.
class DashboardScreen : public AppScreen {
    Q_OBJECT

public:
    // The figure grid's shape for an available width: 4 columns from 1000 px,
    // 3 from 700, else 2.
    static StatGridShape gridShapeFor(int width);

    // What is shown now, and the parts, for tests.
    const DashboardShown& shown() const { return shown_; }
    const QList<StatCard*>& statCards() const { return statCards_; }
    const QList<ActionTile*>& actionTiles() const { return actionTiles_; }
    DashboardErrorCard* errorCard() const { return errorCard_; }
    QWidget* figureGrid() const { return figureGrid_; }
    QWidget* placeholderGrid() const { return placeholderGrid_; }

protected:
    DashboardScreen(ShellServices& shell, const RouteEntry& entry, DashboardLayout layout);

    void retranslate() override;

private:
    QWidget* buildGrid(const QList<QWidget*>& cards);
    void redraw();
    // At the turn of the business day (India's midnight) the figures are
    // computed and judged again: the day before's are no longer today's.
    void followBusinessDay();

    DashboardLayout layout_;
    DashboardSources sources_;
    DashboardShown shown_;
    QList<SectionHeader*> headers_;
    DashboardErrorCard* errorCard_;
    QList<StatCard*> statCards_;
    QList<ActionTile*> actionTiles_;
    QWidget* figureGrid_;
    QWidget* placeholderGrid_;
};

// The back office's start screen: the restaurant's figures of the day.
class AdminDashboardScreen : public DashboardScreen {
    Q_OBJECT

public:
    AdminDashboardScreen(ShellServices& shell, const RouteEntry& entry);

protected:
    void retranslate() override;

private:
    qsizetype agentCount_ = 0;
};

// A delivery agent's start screen: the agent's own figures of the day.
class DeliveryDashboardScreen : public DashboardScreen {
    Q_OBJECT

public:
    DeliveryDashboardScreen(ShellServices& shell, const RouteEntry& entry);
};

} // namespace dovrenta
