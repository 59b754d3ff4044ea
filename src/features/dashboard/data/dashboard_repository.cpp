/*
 * Fetches dashboard figures from the service and stores them as one row per role, which the
 * screens' side reads back as a stream. Both sync methods go through syncSnapshot, differing in
 * path, role and parser. An answer is not handed to the caller: it reaches watchers through the
 * table. The role text joins the two sides, so the one written by a sync must match the one its
 * provider watches.
 */
#include "features/dashboard/data/dashboard_repository.h"

#include "core/api/api_client.h"
#include "core/api/api_client_provider.h"
#include "core/database/local_database.h"
#include "core/database/local_database_provider.h"

#include <QDebug>

namespace dovrenta {

DashboardRepository::DashboardRepository(
    std::shared_ptr<LocalDatabase> database, std::shared_ptr<ApiClient> api)
    : database_(std::move(database))
    , api_(std::move(api))
{ }

QCoro::Task<> DashboardRepository::syncAdminDashboard()
{
    return syncSnapshot(
        QStringLiteral("/dashboard/admin"), QStringLiteral("admin"), &DashboardSummary::adminFromJson);
}

QCoro::Task<> DashboardRepository::syncAgentDashboard()
{
    return syncSnapshot(
        QStringLiteral("/dashboard/agent"), QStringLiteral("agent"), &DashboardSummary::agentFromJson);
}

// The parameters are taken by value because the coroutine outlives the calls that start it: the
// sync methods pass temporaries and return the task without awaiting it.
QCoro::Task<> DashboardRepository::syncSnapshot(QString path, QString role, DataParser<DashboardSummary> read)
{
    // Keeps the repository alive across the awaits. It requires an object owned by a shared_ptr,
    // as the provider creates it; otherwise shared_from_this throws.
    const auto self = shared_from_this();
    // Taken before the request, so that the write is judged against the session that asked and not
    // the one in force when the answer arrives.
    const quint64 epoch = database_->sessionEpoch();
    // Data that is not an object (absent, null or of another kind) holds no
    // figures: the stored ones stay, and it is no failure.
    DataParser<std::optional<DashboardSummary>> readFigures
        = [read](const Json& data) { return data.is_object() ? std::optional(read(data)) : std::nullopt; };
    auto fetching = api_->get<std::optional<DashboardSummary>>(path, std::move(readFigures));
    const ApiEnvelope<std::optional<DashboardSummary>> answer = co_await std::move(fetching);
    // The outer optional is empty when the answer carries no data, the inner one when readFigures
    // turned the data down.
    if (!answer.data || !*answer.data) {
        co_return;
    }
    // Figures with an amount that cannot be read are not kept, and the stored
    // ones go too: the dashboard then shows the figures of the local tables,
    // never an unknown amount as ₹0.
    const DashboardSummary& figures = **answer.data;
    // Left empty, this tells the write below to delete the role's row instead of replacing it.
    std::optional<LocalDashboardSnapshotsCompanion> row;
    if (figures.amountsKnown()) {
        row = dashboardSnapshotToLocal(role, figures);
    } else {
        qWarning().noquote() << "The figures of" << path << "hold an amount that cannot be read";
    }
    // Row and role are captured by copy, so the write does not lean on this coroutine's locals.
    auto storing = database_->writeUnlessCleared(epoch, [row, role](sql::Session& session) {
        if (row) {
            session.upsert(*row);
        } else {
            session.deleteWhere(LocalDashboardSnapshots::role.equals(role));
        }
    });
    co_await std::move(storing);
}

Stream<std::optional<DashboardSnapshot>> DashboardRepository::watchSnapshot(const QString& role) const
{
    return database_->localDashboardSnapshots()
        .select()
        .where(LocalDashboardSnapshots::role.equals(role))
        .streamSingle()
        .map([](const std::optional<LocalDashboardSnapshot>& row) {
            return row ? std::optional(DashboardSnapshot { dashboardSummaryFromLocal(*row), row->updatedAt })
                       : std::nullopt;
        });
}

const Provider<std::shared_ptr<DashboardRepository>> dashboardRepositoryProvider {
    "dashboardRepositoryProvider",
    [](Ref& ref) {
        return std::make_shared<DashboardRepository>(
            ref.watch(localDatabaseProvider), ref.watch(apiClientProvider));
    }
};

const StreamProvider<std::optional<DashboardSnapshot>> adminDashboardSnapshotProvider {
    "adminDashboardSnapshotProvider",
    [](Ref& ref) { return ref.watch(dashboardRepositoryProvider)->watchSnapshot(QStringLiteral("admin")); }
};

const StreamProvider<std::optional<DashboardSnapshot>> agentDashboardSnapshotProvider {
    "agentDashboardSnapshotProvider",
    [](Ref& ref) { return ref.watch(dashboardRepositoryProvider)->watchSnapshot(QStringLiteral("agent")); }
};

} // namespace dovrenta
