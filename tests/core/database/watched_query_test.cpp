#include "core/database/local_database.h"
#include "run_task.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

using test::runTask;
using test::waitUntil;

LocalSettingsCompanion setting(const QString& key, const QString& value)
{
    return LocalSettingsCompanion::insert(key, value);
}

class WatchedQueryTest : public testing::Test {
protected:
    void TearDown() override { runTask(database.close()); }

    // Waits for the next delivery and tells how many arrived in all.
    template <class T> std::size_t awaitDelivery(const std::vector<T>& deliveries, std::size_t count)
    {
        EXPECT_TRUE(waitUntil([&] { return deliveries.size() >= count; })) << "delivery " << count;
        return deliveries.size();
    }

    LocalDatabase database;
};

TEST_F(WatchedQueryTest, DeliversTheCurrentResultAtOnceAndAgainOncePerCommittedWriteToItsTable)
{
    runTask(database.localSettings().upsert(setting(u"theme_mode"_qs, u"dark"_qs)));
    std::vector<std::size_t> sizes;
    const auto subscription = database.localSettings().select().watch(
        [&](std::vector<LocalSetting> rows) { sizes.push_back(rows.size()); });
    EXPECT_EQ(awaitDelivery(sizes, 1), 1u);
    EXPECT_EQ(sizes.back(), 1u);

    sql::Batch batch;
    batch.upsert(setting(u"a"_qs, u"1"_qs));
    batch.upsert(setting(u"b"_qs, u"1"_qs));
    batch.upsert(setting(u"c"_qs, u"1"_qs));
    runTask(database.connection().batch(batch));
    EXPECT_EQ(awaitDelivery(sizes, 2), 2u);
    EXPECT_EQ(sizes.back(), 4u);

    runTask(database.connection().transaction([](sql::Session& session) {
        session.deleteWhere(LocalSettings::key.equals(u"a"_qs));
        session.deleteWhere(LocalSettings::key.equals(u"b"_qs));
    }));
    EXPECT_EQ(awaitDelivery(sizes, 3), 3u);
    EXPECT_EQ(sizes.back(), 2u);

    // Neither a write to another table, nor one that changes no row (the same
    // values stored again, a delete of nothing), nor a rolled-back one
    // delivers; the next write to the table delivers exactly once.
    runTask(database.localUsers().insert(
        LocalUsersCompanion::insert(u"u1"_qs, u"Ravi"_qs, u"97"_qs, u"admin"_qs)));
    runTask(database.localSettings().upsert(setting(u"c"_qs, u"1"_qs)));
    runTask(database.localSettings().deleteWhere(LocalSettings::key.equals(u"never stored"_qs)));
    EXPECT_ANY_THROW(runTask(database.connection().transaction([](sql::Session& session) {
        session.deleteWhere(sql::Filter<LocalSetting>());
        throw std::runtime_error("rolled back");
    })));
    runTask(database.localSettings().deleteWhere(LocalSettings::key.equals(u"c"_qs)));
    EXPECT_EQ(awaitDelivery(sizes, 4), 4u);
    EXPECT_EQ(sizes.back(), 1u);
    EXPECT_FALSE(waitUntil([&] { return sizes.size() > 4; }, std::chrono::milliseconds(200)));
}

TEST_F(WatchedQueryTest, AWatchOfOneKeyFollowsItsValueUntilItIsCancelled)
{
    std::vector<std::optional<QString>> values;
    auto subscription = database.localSettings()
                            .select()
                            .where(LocalSettings::key.equals(u"translation_selected_locale"_qs))
                            .watchSingle([&](std::optional<LocalSetting> row) {
                                values.push_back(row ? std::optional(row->value) : std::nullopt);
                            });
    awaitDelivery(values, 1);
    runTask(database.localSettings().upsert(setting(u"translation_selected_locale"_qs, u"ml"_qs)));
    awaitDelivery(values, 2);
    runTask(database.localSettings().upsert(setting(u"translation_selected_locale"_qs, u"hi"_qs)));
    awaitDelivery(values, 3);
    runTask(
        database.localSettings().deleteWhere(LocalSettings::key.equals(u"translation_selected_locale"_qs)));
    awaitDelivery(values, 4);
    const std::vector<std::optional<QString>> expected = { std::nullopt, u"ml"_qs, u"hi"_qs, std::nullopt };
    EXPECT_EQ(values, expected);

    subscription.cancel();
    runTask(database.localSettings().upsert(setting(u"translation_selected_locale"_qs, u"ta"_qs)));
    EXPECT_FALSE(waitUntil([&] { return values.size() > 4; }, std::chrono::milliseconds(200)));
}

TEST_F(WatchedQueryTest, AStreamOfTheQueryFollowsItsRowsFromTheListenUntilTheListenerCancels)
{
    runTask(database.localSettings().upsert(setting(u"a"_qs, u"1"_qs)));
    const Stream<std::vector<LocalSetting>> rows
        = database.localSettings().select().orderBy(LocalSettings::key, sql::SortOrder::Descending).stream();
    const Stream<std::optional<LocalSetting>> single
        = database.localSettings().select().where(LocalSettings::key.equals(u"b"_qs)).streamSingle();
    std::vector<QStringList> keys;
    std::vector<std::optional<QString>> values;
    auto rowsListened = rows.listen([&](const std::vector<LocalSetting>& next) {
        QStringList names;
        for (const LocalSetting& row : next) {
            names.append(row.key);
        }
        keys.push_back(names);
    });
    auto singleListened = single.listen([&](const std::optional<LocalSetting>& row) {
        values.push_back(row ? std::optional(row->value) : std::nullopt);
    });
    awaitDelivery(keys, 1);
    awaitDelivery(values, 1);
    runTask(database.localSettings().upsert(setting(u"b"_qs, u"2"_qs)));
    awaitDelivery(keys, 2);
    awaitDelivery(values, 2);
    EXPECT_EQ(keys, (std::vector<QStringList> { { u"a"_qs }, { u"b"_qs, u"a"_qs } }));
    EXPECT_EQ(values, (std::vector<std::optional<QString>> { std::nullopt, u"2"_qs }));

    rowsListened.cancel();
    singleListened.cancel();
    runTask(database.localSettings().upsert(setting(u"b"_qs, u"3"_qs)));
    EXPECT_FALSE(
        waitUntil([&] { return keys.size() > 2 || values.size() > 2; }, std::chrono::milliseconds(200)));
}

TEST(WatchedQueryErrorTest, AFailedReadGoesToTheErrorCallback)
{
    const auto database = LocalDatabase::forTenant(u"../../elsewhere"_qs);
    std::vector<QString> errors;
    const auto subscription = database->queuedApiActions().select().watchCount(
        [](qint64) { ADD_FAILURE() << "a database without a file delivered a count"; },
        [&](const std::exception_ptr& error) {
            try {
                std::rethrow_exception(error);
            } catch (const sql::Error& failure) {
                errors.push_back(failure.message());
            }
        });
    ASSERT_TRUE(waitUntil([&] { return !errors.empty(); }));
    EXPECT_TRUE(errors[0].contains(u"UUID")) << errors[0].toStdString();

    // A stream of the query has the failure as its error event.
    const auto listened = database->queuedApiActions().select().stream().listen(
        [](const std::vector<QueuedApiAction>&) {
            ADD_FAILURE() << "a database without a file delivered rows";
        },
        [&](std::exception_ptr) { errors.push_back(u"stream"_qs); });
    ASSERT_TRUE(waitUntil([&] { return errors.size() == 2; }));
    runTask(database->close());
}

} // namespace
} // namespace dovrenta
