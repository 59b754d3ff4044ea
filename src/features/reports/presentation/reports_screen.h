#pragma once

#include "core/state/async_value.h"
#include "core/state/provider_container.h"
#include "features/agents/data/delivery_agent.h"
#include "features/auth/data/app_user.h"
#include "features/reports/data/daily_report.h"
#include "features/reports/data/report_timeframe.h"
#include "shared/widgets/app_screen.h"

#include <QList>

#include <exception>
#include <optional>

class QComboBox;
class QCompleter;
class QGridLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStandardItemModel;

namespace dovrenta {

class AsyncView;
class SurfaceCard;

// The report of a range of days: income and expenses, cash to hand over,
// order completion, the orders by status and the expenses by type, and one
// line per delivery agent (or, for an agent, their own summary). The filters
// stand in the route's query. The service's report is shown once fetched for
// the shown filters; until then, and after every change of the filters, the
// report computed from the local tables.
class ReportsScreen : public AppScreen {
    Q_OBJECT

public:
    ReportsScreen(ShellServices& shell, const RouteEntry& entry, QWidget* parent = nullptr);

protected:
    void retranslate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildFilters();
    QWidget* buildAgentField();

    bool isManagerType() const;
    DailyReportFilter filter() const;
    ReportRange range() const;
    // The filters changed: the service's report goes, the route's query and the
    // live local report follow.
    void filtersChanged();
    // The service's report goes (and a fetch under way will be dropped); the
    // live local report of the current filters shows.
    void dropServiceReport();
    void followLocalReport();
    void pickDates();
    void chooseAgent(const QString& id, const QString& label);

    QCoro::Task<> refresh();
    QCoro::Task<> pullStale();
    QCoro::Task<> fetchServiceReport();

    void showAgents();
    // Whether the local tables behind the local report have been pulled once.
    bool localDataPulled() const;
    void render();
    void renderStatGrid(const DailyReport& report);
    QWidget* rowsCard(const QList<std::pair<QString, QString>>& rows, QWidget* below = nullptr) const;
    QWidget* agentCard(const AgentPerformance& line) const;
    void layoutStatGrid();

    QString routeName_;
    ReportTimeframe timeframe_ = ReportTimeframe::daily;
    QDate reference_;
    QDate rangeEnd_;
    QString agentId_;
    QString agentLabel_;
    std::optional<AppUser> user_;
    QList<DeliveryAgent> agents_;

    std::optional<DailyReport> serviceReport_;
    // Why the service's report of the shown filters could not be fetched.
    std::exception_ptr serviceFailure_;
    // Whether the last render took the local tables as pulled.
    bool localDataShown_ = false;
    AsyncValue<DailyReport> localReport_;
    ProviderSubscription localSubscription_;
    std::optional<DailyReportFilter> followed_;
    // Raised by every change of the filters: a fetch for older filters is dropped.
    quint64 generation_ = 0;
    int fetching_ = 0;

    QComboBox* timeframeField_;
    QLabel* timeframeCaption_;
    QPushButton* dateField_;
    QLabel* dateCaption_;
    QWidget* agentBox_;
    QLabel* agentCaption_;
    QLineEdit* agentField_;
    QAction* agentClear_;
    QCompleter* agentCompleter_;
    QStandardItemModel* agentOptions_;
    SurfaceCard* banner_;
    QLabel* bannerTitle_;
    QLabel* bannerLine_;
    QProgressBar* progress_;
    QLabel* error_;
    AsyncView* view_;
    QWidget* sections_;
    QWidget* statGrid_ = nullptr;
    QList<QWidget*> statCards_;
};

} // namespace dovrenta
