#include "core/sync/app_sync_state.h"
#include "core/sync/sync_policy.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

using R = SyncResource;

TEST(SyncPolicyTest, EachRolePullsItsResourcesInOrder)
{
    const QList<R> admin { R::dashboard, R::agents, R::receptionists, R::orders, R::customers, R::expenses,
        R::admins, R::customerLocations };
    const QList<R> backOffice { R::dashboard, R::agents, R::orders, R::customers, R::customerLocations };
    const QList<R> agent { R::dashboard, R::orders, R::customers, R::expenses, R::customerLocations };
    EXPECT_EQ(syncPriorityForRole(AppRole::superAdmin), admin);
    EXPECT_EQ(syncPriorityForRole(AppRole::admin), admin);
    for (const AppRole role : { AppRole::manager, AppRole::receptionist, AppRole::waiter,
             AppRole::tableRunner, AppRole::chef, AppRole::cleaner }) {
        EXPECT_EQ(syncPriorityForRole(role), backOffice) << toString(role).toStdString();
    }
    EXPECT_EQ(syncPriorityForRole(AppRole::deliveryAgent), agent);
    EXPECT_EQ(syncPriorityForRole(std::nullopt), agent);
}

TEST(SyncPolicyTest, AResourceIsDueOnceItIsAsOldAsTheLimit)
{
    const QDateTime now(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC);
    const std::chrono::seconds limit(60);
    EXPECT_TRUE(shouldSyncResource(false, std::nullopt, limit, now));
    EXPECT_TRUE(shouldSyncResource(false, now.addSecs(-60), limit, now));
    EXPECT_FALSE(shouldSyncResource(false, now.addSecs(-59), limit, now));
    EXPECT_FALSE(shouldSyncResource(true, std::nullopt, limit, now));
    EXPECT_TRUE(shouldSyncResource(false, now, std::chrono::seconds(0), now));
}

TEST(SyncPolicyTest, AWriteConcernsTheResourceOfItsPath)
{
    const std::pair<const char*, std::optional<R>> cases[] = {
        { "/orders/5b0c/delivered", R::orders },
        { "/orders", R::orders },
        { "/customers", R::customers },
        { "/customers/9f59", R::customers },
        { "/customers/9f59/locations", R::customerLocations },
        { "/customer-locations/77/default", R::customerLocations },
        { "/expenses", R::expenses },
        { "/agents/3af1", R::agents },
        { "/admins", R::admins },
        { "/receptionists/12", R::receptionists },
        { "/catalog/items/4", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& [path, resource] : cases) {
        EXPECT_EQ(syncResourceOfWrite(QString::fromLatin1(path)), resource) << path;
    }
}

TEST(SyncPolicyTest, StateDerivesItsTotals)
{
    AppSyncState state;
    EXPECT_EQ(state.resource(R::orders), ResourceSyncState {});
    EXPECT_FALSE(state.isSyncing());
    EXPECT_EQ(state.lastSyncedAt(), std::nullopt);
    const QDateTime earlier(QDate(2026, 1, 15), QTime(10, 0), Qt::UTC);
    state.resources[R::orders] = ResourceSyncState { false, std::nullopt, earlier, true };
    state.resources[R::customers] = ResourceSyncState { true, std::nullopt, earlier.addSecs(60), true };
    EXPECT_TRUE(state.isSyncing());
    EXPECT_EQ(state.lastSyncedAt(), earlier.addSecs(60));
    EXPECT_EQ(toString(R::customerLocations), u"SyncResource.customerLocations");
}

} // namespace
} // namespace dovrenta
