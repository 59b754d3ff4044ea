#include "schema_fixture.h"

#include "core/database/local_database_provider.h"
#include "features/tenant/application/tenant_controller.h"
#include "run_task.h"

#include <SQLiteCpp/Database.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

#include <set>

#include <sys/stat.h>

namespace dovrenta {
namespace {

using test::runTask;

const QDateTime at = QDateTime(QDate(2026, 3, 14), QTime(9, 30), Qt::LocalTime);

// Puts one row into each of the eleven tables, in one batch.
QCoro::Task<> fillEveryTable(const LocalDatabase& database)
{
    sql::Batch batch;
    batch.insert(LocalUsersCompanion::insert(u"u1"_qs, u"Ravi"_qs, u"97"_qs, u"admin"_qs));
    batch.insert(LocalOrdersCompanion::insert(
        u"o1"_qs, u"17"_qs, u"Asha"_qs, u"98"_qs, u"MG Road"_qs, 250.0, u"walkIn"_qs, u"newOrder"_qs, at));
    batch.insert(LocalExpensesCompanion::insert(u"e1"_qs, u"u1"_qs, u"petrol"_qs, 120.0, at));
    batch.insert(QueuedApiActionsCompanion::insert(u"queue_1"_qs, u"POST"_qs, u"/expenses"_qs, u"{}"_qs, at));
    batch.insert(LocalCustomersCompanion::insert(u"c1"_qs, u"Asha"_qs, u"98"_qs, at));
    batch.insert(LocalCustomerLocationsCompanion::insert(u"l1"_qs, u"c1"_qs, u"Home"_qs, u"MG Road"_qs, at));
    batch.insert(LocalCatalogCategoriesCompanion::insert(u"k1"_qs, u"Drinks"_qs, at));
    batch.insert(LocalCatalogItemsCompanion::insert(u"i1"_qs, u"k1"_qs, u"Tea"_qs, 12.5, u"veg"_qs, at));
    batch.insert(LocalSettingsCompanion::insert(u"theme_mode"_qs, u"dark"_qs));
    batch.insert(
        LocalDashboardSnapshotsCompanion::insert(u"admin"_qs, 4, 1, 1, 1, 1, 2, 500.0, 50.0, 450.0, 3, at));
    batch.insert(LocalPosDraftsCompanion::insert(u"d1"_qs, u"Table 4"_qs, u"eat_in"_qs, u"[{}]"_qs, at, at));
    return database.connection().batch(std::move(batch));
}

// The rows of every table the file holds, read beside the application's connection.
std::map<std::string, qint64> rowCounts(const LocalDatabase& database)
{
    runTask(database.localSettings().select().count()); // the file exists and its writes are done
    SQLite::Database file(
        test::documentsFile(u"tervane_delivery.sqlite"_qs).toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement tables(
        file, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
    std::map<std::string, qint64> counts;
    while (tables.executeStep()) {
        const std::string name = tables.getColumn(0).getString();
        counts[name] = file.execAndGet("SELECT COUNT(*) FROM \"" + name + "\"").getInt64();
    }
    return counts;
}

std::map<std::string, qint64> everyTableHolding(qint64 rows, qint64 settings)
{
    std::map<std::string, qint64> counts;
    for (const auto& table : test::expectedTables()) {
        counts[table.name] = table.name == "local_settings" ? settings : rows;
    }
    return counts;
}

TEST(LocalDatabaseClearTest, ClearingTheSignedInDataEmptiesEveryTableButWhatItKeeps)
{
    const std::set<std::string> unsyncedWork { "queued_api_actions", "local_pos_drafts" };
    for (const LocalDatabase::Keep keep :
        { LocalDatabase::Keep::settings, LocalDatabase::Keep::settingsAndUnsyncedWork }) {
        const bool keepsWork = keep == LocalDatabase::Keep::settingsAndUnsyncedWork;
        LocalDatabase database;
        runTask(fillEveryTable(database));
        std::vector<std::size_t> orders;
        const auto subscription = database.localOrders().select().watch(
            [&](std::vector<LocalOrder> rows) { orders.push_back(rows.size()); });
        ASSERT_TRUE(test::waitUntil([&] { return orders.size() == 1; }));
        const quint64 epoch = database.sessionEpoch();

        runTask(database.clearAuthenticatedData(keep));
        std::map<std::string, qint64> expected = everyTableHolding(0, 1);
        for (const std::string& table : unsyncedWork) {
            expected[table] = keepsWork ? 1 : 0;
        }
        EXPECT_EQ(rowCounts(database), expected) << keepsWork;
        ASSERT_TRUE(test::waitUntil([&] { return orders.size() == 2; }));
        EXPECT_EQ(orders, (std::vector<std::size_t> { 1, 0 }));

        // What a pull fetched before the clearing is not written after it.
        const auto write = [](sql::Session& session) {
            session.insert(LocalUsersCompanion::insert(u"u2"_qs, u"Meera"_qs, u"96"_qs, u"waiter"_qs));
        };
        EXPECT_FALSE(runTask(database.writeUnlessCleared(epoch, write)));
        EXPECT_TRUE(runTask(database.writeUnlessCleared(database.sessionEpoch(), write)));
        EXPECT_EQ(runTask(database.localUsers().select().count()), 1);
        runTask(database.close());
        QFile::remove(test::documentsFile(u"tervane_delivery.sqlite"_qs));
    }
}

TEST(LocalDatabaseClearTest, AFailedDeleteLeavesEveryTableAsItWas)
{
    LocalDatabase database;
    runTask(fillEveryTable(database));
    // local_users is emptied last, after the nine others.
    SQLite::Database(test::documentsFile(u"tervane_delivery.sqlite"_qs).toStdString(), SQLite::OPEN_READWRITE)
        .exec("CREATE TRIGGER keep_users BEFORE DELETE ON local_users BEGIN SELECT RAISE(ABORT, 'users "
              "kept'); END");

    try {
        runTask(database.clearAuthenticatedData());
        ADD_FAILURE() << "the clearing should fail";
    } catch (const sql::EngineError& error) {
        EXPECT_TRUE(error.message().contains(u"users kept")) << error.what();
    }
    EXPECT_EQ(rowCounts(database), everyTableHolding(1, 1));
    runTask(database.close());
}

TEST(LocalDatabaseFileTest, ATenantIdThatIsNotAUuidNamesNoFile)
{
    const QString home = QDir::homePath();
    for (const QString& id : { u"../../outside"_qs, u"a/b"_qs, QString(),
             u"3F2504E0-4F89-11D3-9A0C-0305E82C3301/.."_qs, u"3F2504E0-4F89-11D3-9A0C-0305E82C3301\n"_qs }) {
        const auto database = LocalDatabase::forTenant(id);
        EXPECT_THROW(runTask(database->localSettings().select().get()), sql::Error) << id.toStdString();
        runTask(database->close());
    }
    QDirIterator files(QDir::rootPath() == home ? home : QFileInfo(home).path(), { u"*.sqlite"_qs },
        QDir::Files, QDirIterator::Subdirectories);
    EXPECT_FALSE(files.hasNext()) << files.next().toStdString();
}

// The permission bits of a file; nothing when it does not exist.
std::optional<mode_t> modeOf(const QString& path)
{
    struct stat status { };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        return std::nullopt;
    }
    return status.st_mode & 07777;
}

TEST(LocalDatabaseFileTest, ANewTenantFileAndTheJournalOfAWriteAreTheOwnersAlone)
{
    const QString id = u"3f2504e0-4f89-11d3-9a0c-0305e82c3301"_qs;
    const auto database = LocalDatabase::forTenant(id);
    const QString path = test::documentsFile(u"dovrenta_tenant_" + id + u".sqlite");
    // Read on the worker between the write and the commit, while the journal exists.
    auto writing
        = database->connection().transaction([journal = QString(path + u"-journal")](sql::Session& session) {
              session.insert(LocalSettingsCompanion::insert(u"theme_mode"_qs, u"dark"_qs));
              return modeOf(journal);
          });
    EXPECT_EQ(runTask(std::move(writing)), mode_t(0600));
    EXPECT_EQ(modeOf(path), mode_t(0600));
    EXPECT_EQ(modeOf(path + u"-journal"), std::nullopt) << "the journal is gone after the commit";
    runTask(database->close());
}

// Publishes whatever tenant state a test gives it.
class FakeTenantController : public TenantController {
public:
    void publish(TenantState tenant) { setState(std::move(tenant)); }
};

TenantConfiguration tenant(const char* id, const char* token = "tenant-token")
{
    return TenantConfiguration::fromJson(
        Json { { "tenant", { { "id", id }, { "code", "HALVRI01" }, { "name", "Halvri" } } },
            { "tenant_token", token }, { "api_base_url", "https://halvri.dovrenta.test/api/v1" },
            { "expires_at", "2030-02-01T12:00:00Z" } },
        u"dovrenta.test"_qs);
}

class LocalDatabaseProviderTest : public testing::Test {
protected:
    std::shared_ptr<LocalDatabase> database() { return container.read(localDatabaseProvider); }
    void select(TenantState state)
    {
        static_cast<FakeTenantController&>(container.read(tenantControllerProvider.notifier()))
            .publish(std::move(state));
    }
    QString locale()
    {
        const auto row = runTask(database()->localSettings().select().getSingle());
        return row ? row->value : QString();
    }
    void setLocale(const QString& value)
    {
        runTask(database()->localSettings().upsert(
            LocalSettingsCompanion::insert(u"translation_selected_locale"_qs, value)));
    }

    ProviderContainer container { { tenantControllerProvider.overrideWith(
        [] { return std::make_unique<FakeTenantController>(); }) } };
};

TEST_F(LocalDatabaseProviderTest, EachTenantHasItsOwnFileAndTheDefaultFileServesWhileThereIsNone)
{
    const char* idA = "3f2504e0-4f89-11d3-9a0c-0305e82c3301";
    const char* idB = "7c9e6679-7425-40de-944b-e07fc1f90ae7";
    EXPECT_TRUE(container.read(demoSeedProvider).hasValue());

    const auto first = database();
    setLocale(u"ml"_qs);
    EXPECT_TRUE(QFile::exists(test::documentsFile(u"tervane_delivery.sqlite"_qs)));

    select(tenant(idA));
    const auto tenantA = database();
    EXPECT_NE(tenantA, first);
    EXPECT_THROW(runTask(first->localSettings().select().get()), sql::Error) << "the default file was closed";
    EXPECT_EQ(locale(), QString()) << "a tenant's file starts without the default file's rows";
    setLocale(u"hi"_qs);
    EXPECT_TRUE(
        QFile::exists(test::documentsFile(u"dovrenta_tenant_"_qs + QString::fromLatin1(idA) + u".sqlite")));

    select(tenant(idA, "renewed-token"));
    EXPECT_EQ(database(), tenantA) << "a new record of the same tenant keeps the database";

    select(tenant(idB));
    EXPECT_EQ(locale(), QString());
    setLocale(u"ta"_qs);

    select(tenant(idA));
    EXPECT_NE(database(), tenantA) << "a closed database is never reused";
    EXPECT_EQ(locale(), u"hi");

    select(std::nullopt);
    EXPECT_EQ(locale(), u"ml");
    runTask(database()->close());
}

} // namespace
} // namespace dovrenta
