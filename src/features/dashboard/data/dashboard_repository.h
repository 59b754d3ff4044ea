#pragma once

#include "core/api/api_envelope.h"
#include "core/state/providers.h"
#include "features/dashboard/data/dashboard_summary.h"

#include <QCoroTask>

#include <memory>
#include <optional>

namespace dovrenta {

class ApiClient;
class LocalDatabase;

// The service's dashboard figures, kept as one snapshot row per role in
// local_dashboard_snapshots so that the last figures show without a connection.
class DashboardRepository : public std::enable_shared_from_this<DashboardRepository> {
public:
    DashboardRepository(std::shared_ptr<LocalDatabase> database, std::shared_ptr<ApiClient> api);

    // GET "/dashboard/admin" and "/dashboard/agent" (the signed-in agent's):
    // the figures replace the snapshot of "admin" or "agent". An answer whose
    // data is not an object of figures (absent, null or of another kind)
    // leaves the snapshot as it was. Failures reach the caller.
    QCoro::Task<> syncAdminDashboard();
    QCoro::Task<> syncAgentDashboard();

    // The stored snapshot of `role` ("admin" or "agent"), none while there is
    // no row; again after every write or deletion of it.
    Stream<std::optional<DashboardSnapshot>> watchSnapshot(const QString& role) const;

private:
    QCoro::Task<> syncSnapshot(QString path, QString role, DataParser<DashboardSummary> read);

    std::shared_ptr<LocalDatabase> database_;
    std::shared_ptr<ApiClient> api_;
};

// Rebuilt with the tenant's database and API client.
extern const Provider<std::shared_ptr<DashboardRepository>> dashboardRepositoryProvider;

// The stored snapshots of the two dashboards (watchSnapshot).
extern const StreamProvider<std::optional<DashboardSnapshot>> adminDashboardSnapshotProvider;
extern const StreamProvider<std::optional<DashboardSnapshot>> agentDashboardSnapshotProvider;

} // namespace dovrenta
