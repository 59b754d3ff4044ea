#include "core/api/app_api_exception.h"
#include "core/database/local_database_provider.h"
#include "features/pos/data/pos_draft_repository.h"
#include "pos_devices.h"
#include "run_task.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

// The drafts of two devices of one restaurant.
class PosDraftsTest : public ::testing::Test {
protected:
    std::shared_ptr<PosDraftRepository> waiter() { return devices.first().read(posDraftRepositoryProvider); }
    std::shared_ptr<PosDraftRepository> manager()
    {
        return devices.second().read(posDraftRepositoryProvider);
    }

    // The drafts a device lists now.
    QList<PosDraft> listed(const std::shared_ptr<PosDraftRepository>& repository)
    {
        std::optional<QList<PosDraft>> drafts;
        const StreamSubscription subscription
            = repository->watchDrafts().listen([&drafts](const QList<PosDraft>& value) { drafts = value; });
        devices.f.settle([&drafts] { return drafts.has_value(); });
        return *drafts;
    }

    PosDraft draft(const QString& id)
    {
        const QDateTime now = devices.f.clock.now().toLocalTime();
        return { .id = id,
            .label = QStringLiteral("Table 1 starters"),
            .orderType = PosOrderType::eatIn,
            .customerName = QStringLiteral("Anu"),
            .diningTableId = QStringLiteral("t-1"),
            .diningTableSeatCount = 4,
            .items = { PosCartItem { .localId = QStringLiteral("l1"),
                .name = QStringLiteral("Dosa"),
                .unitPrice = 80,
                .quantity = 2,
                .seatNumbers = { 2 },
                .showNotes = true } },
            .createdAt = now,
            .updatedAt = now };
    }

    QStringList draftRequests()
    {
        QStringList lines;
        for (const QString& line : devices.f.requests()) {
            if (line.contains(u"/pos/drafts")) {
                lines.append(line);
            }
        }
        return lines;
    }

    // The waiter on the first device works the till too.
    test::PosDevices devices { QStringLiteral("9847000005"), { QStringLiteral("receptionist") } };
};

TEST_F(PosDraftsTest, ASaveGoesPendingThenFailedWithoutTheServiceAndSyncedWhenItReturns)
{
    const auto repository = waiter();
    QStringList statuses;
    const StreamSubscription watching
        = repository->watchDrafts().listen([&statuses](const QList<PosDraft>& drafts) {
              statuses.append(drafts.isEmpty() ? QStringLiteral("none") : drafts.front().syncStatus);
          });

    devices.f.takeServiceDown();
    test::runTask(repository->upsertDraft(draft(QStringLiteral("d-1")), QStringLiteral("pos-1-a")));
    devices.f.settle([&statuses] { return statuses.endsWith(QStringLiteral("failed")); });
    EXPECT_EQ(statuses,
        (QStringList { QStringLiteral("none"), QStringLiteral("pending"), QStringLiteral("failed") }));
    const PosDraft failed = listed(repository).front();
    EXPECT_TRUE(failed.syncError->startsWith(u"AppApiException(900)")) << failed.syncError->toStdString();

    devices.f.bringServiceBack();
    test::runTask(repository->refreshRemoteDrafts());
    const PosDraft synced = listed(repository).front();
    EXPECT_EQ(synced.syncStatus, u"synced");
    EXPECT_FALSE(synced.syncError);
    EXPECT_EQ(synced.editorNames, QStringList { QStringLiteral("Rahul Varghese") });
    EXPECT_EQ(synced.items, draft(QStringLiteral("d-1")).items);
    EXPECT_EQ(draftRequests(),
        (QStringList { QStringLiteral("GET /pos/drafts"), QStringLiteral("POST /pos/drafts") }));

    // The re-send carries no lock session; a save does, before the lines. Keys keep their order.
    EXPECT_FALSE(devices.f.session.sandbox.requestsTo(QStringLiteral("/pos/drafts"))
                     .back()
                     .body.contains("lock_session_id"));
    test::runTask(repository->upsertDraft(draft(QStringLiteral("d-1")), QStringLiteral("pos-1-a")));
    EXPECT_EQ(devices.f.session.sandbox.requestsTo(QStringLiteral("/pos/drafts")).back().body,
        R"({"id":"d-1","label":"Table 1 starters","order_type":"eat_in","customer_name":"Anu",)"
        R"("dining_table_id":"t-1","dining_table_seat_count":4,"lock_session_id":"pos-1-a","items":[)"
        R"({"local_id":"l1","name":"Dosa","unit_price":80.0,"quantity":2,"seat_number":2,"seat_numbers":[2],)"
        R"("show_notes":true}]})");
}

TEST_F(PosDraftsTest, ADraftSavedOnOneDeviceAppearsOnTheOtherAndGoesThereWhenDeleted)
{
    test::runTask(waiter()->upsertDraft(draft(QStringLiteral("d-2"))));
    test::runTask(manager()->refreshRemoteDrafts());
    const QList<PosDraft> shared = listed(manager());
    ASSERT_EQ(shared.size(), 1);
    EXPECT_EQ(shared.front().id, u"d-2");
    EXPECT_EQ(shared.front().createdByUserName, u"Rahul Varghese");
    EXPECT_EQ(shared.front().syncStatus, u"synced");

    test::runTask(waiter()->deleteDraft(QStringLiteral("d-2"), QStringLiteral("pos-1-a")));
    EXPECT_EQ(devices.f.session.sandbox.requestsTo(QStringLiteral("/pos/drafts/d-2")).back().body,
        R"({"lock_session_id":"pos-1-a"})");
    EXPECT_TRUE(listed(waiter()).isEmpty());
    test::runTask(manager()->refreshRemoteDrafts());
    EXPECT_TRUE(listed(manager()).isEmpty());
}

TEST_F(PosDraftsTest, ADeleteWithoutTheServiceStaysDeletedAndIsSentAgain)
{
    test::runTask(manager()->upsertDraft(draft(QStringLiteral("d-3"))));
    devices.f.takeServiceDown();
    test::runTask(manager()->deleteDraft(QStringLiteral("d-3")));
    EXPECT_TRUE(listed(manager()).isEmpty());

    devices.f.bringServiceBack();
    test::runTask(manager()->refreshRemoteDrafts());
    EXPECT_TRUE(listed(manager()).isEmpty());
    EXPECT_TRUE(devices.pos().drafts.empty());
    EXPECT_EQ(draftRequests().back(), u"DELETE /pos/drafts/d-3");
    const auto rows
        = test::runTask(devices.second().read(localDatabaseProvider)->localPosDrafts().select().count());
    EXPECT_EQ(rows, 0);
}

TEST_F(PosDraftsTest, TheDemoRestaurantRefusesBeforeWriting)
{
    devices.f.session.selectTenant(QStringLiteral("HALVRI01"));
    const auto repository = waiter();
    EXPECT_THROW(test::runTask(repository->upsertDraft(draft(QStringLiteral("d-4")))), AppApiException);
    EXPECT_THROW(test::runTask(repository->deleteDraft(QStringLiteral("d-4"))), AppApiException);
    EXPECT_TRUE(listed(repository).isEmpty());
    EXPECT_TRUE(draftRequests().isEmpty());
}

} // namespace
} // namespace dovrenta
