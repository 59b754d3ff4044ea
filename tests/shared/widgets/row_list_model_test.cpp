// RowListModel over a stream provider, checked by QAbstractItemModelTester,
// and the AsyncView that follows it.
#include "core/api/api_diagnostics_logger.h"
#include "core/api/api_messages.h"
#include "core/api/app_api_exception.h"
#include "core/database/local_database.h"
#include "core/localization/app_translations.h"
#include "run_task.h"
#include "shared/widgets/async_view.h"
#include "shared/widgets/row_list_model.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QPersistentModelIndex>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

namespace dovrenta {
namespace {

// A row with a key and a value: id tells the model which row it is, while name can change under
// the same id.
struct Item {
    QString id;
    QString name;

    // Equality covers both members, so an item with the same id and a new name counts as changed
    // and not as the same row.
    bool operator==(const Item&) const = default;
};

// The stream made here is a placeholder. The fixture overrides the provider, and what the
// container and the model share is the provider as a key.
const StreamProvider<std::vector<Item>> itemsProvider { [](Ref&) { return Stream<std::vector<Item>>(); } };

// "a b c" -> items a, b and c named after their ids; "a=x" names a "x".
std::vector<Item> items(const char* text)
{
    std::vector<Item> result;
    // Skipping empty parts makes the empty text give no items at all, which the tests use for an
    // empty list.
    for (const QString& word : QString::fromLatin1(text).split(u' ', Qt::SkipEmptyParts)) {
        const QStringList fields = word.split(u'=');
        // "a" becomes id a with name a, and "a=x" becomes id a with name x, because value() falls
        // back to the id when there is no second field.
        result.push_back({ fields[0], fields.value(1, fields[0]) });
    }
    return result;
}

// The order of the members matters. The override in container uses sources, which is constructed
// after it, so the provider must not run before both exist. The model comes later and starts the
// provider, which is why a test can use sources.back() at once. Destruction goes the other way
// round, so the tester and the model are gone before the sources and the container they use.
class RowListModelTest : public ::testing::Test {
protected:
    // Every run of the provider hands out a new stream in the test's hands.
    ProviderContainer container { { itemsProvider.overrideWith([this](Ref&) {
        // The newest controller is the one the model currently listens to, so tests send through
        // sources.back(). After a reload the earlier ones stay in the vector.
        sources.emplace_back();
        return sources.back().stream();
    }) } };
    std::vector<StreamController<std::vector<Item>>> sources;
    RowListModel<Item> model { container, itemsProvider, [](const Item& item) { return item.id; },
        [](const Item& item, int role) {
            return role == Qt::DisplayRole ? QVariant(item.name) : QVariant();
        } };
    // Fatal mode ends the run as soon as the model's signals and its contents disagree, so tests
    // need no checks of their own for that.
    QAbstractItemModelTester tester { &model, QAbstractItemModelTester::FailureReportingMode::Fatal };

    // Reads the names through the model's public interface, as a view would, so it also covers
    // rowCount, index and data.
    QStringList shown() const
    {
        QStringList names;
        for (int row = 0; row < model.rowCount(); ++row) {
            names.append(model.data(model.index(row), Qt::DisplayRole).toString());
        }
        return names;
    }
};

// The number of rows that the rowsInserted or rowsRemoved signals caught name.
int rowsIn(const QSignalSpy& spy)
{
    int rows = 0;
    for (const QList<QVariant>& signal : spy) {
        // Arguments 1 and 2 are the first and last row, both included: rows 0 to 3 count as 3 - 0
        // + 1 = 4. rowsMoved has other arguments, so its spies are counted by size instead.
        rows += signal.at(2).toInt() - signal.at(1).toInt() + 1;
    }
    return rows;
}

TEST_F(RowListModelTest, NewRowsAreAppliedByKeyWithInsertsMovesRemovalsAndChangesButNeverAReset)
{
    EXPECT_EQ(model.status(), RowListModelBase::Status::loading);
    // Each step starts from the rows the previous one left. In the second, "a b c d" becomes "d b
    // e a=x": c is removed, d and b move ahead of a, e is inserted and a is renamed, which gives
    // one insert, one removal, two moves and one change. The same rows sent again must give no
    // signals. "f g f" repeats a key, and both rows have to be kept.
    const struct {
        const char* rows;
        const char* shown;
        int inserted;
        int removed;
        int moved;
        int changed;
    } steps[] = {
        { "a b c d", "a b c d", 4, 0, 0, 0 },
        { "d b e a=x", "d b e x", 1, 1, 2, 1 },
        { "d b e a=x", "d b e x", 0, 0, 0, 0 },
        { "d b e a=y", "d b e y", 0, 0, 0, 1 },
        { "a=y", "y", 0, 3, 0, 0 },
        { "", "", 0, 1, 0, 0 },
        { "f g f", "f g f", 3, 0, 0, 0 },
        { "g", "g", 0, 2, 0, 0 },
    };
    // This spy lives through the whole series, while those in the loop are made anew so that their
    // counts belong to a single step.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.rows);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        sources.back().add(items(step.rows));
        EXPECT_EQ(shown().join(u' '), QString::fromLatin1(step.shown));
        EXPECT_EQ(rowsIn(inserted), step.inserted);
        EXPECT_EQ(rowsIn(removed), step.removed);
        // Inserts are also checked by signal: the four rows of the first step must arrive in one.
        // Removals are counted by row alone, since rows that are not adjacent, such as both f
        // around g, cannot leave in one signal.
        EXPECT_EQ(inserted.size(), step.inserted > 0 ? 1 : 0) << "a run of new rows comes in at once";
        EXPECT_EQ(moved.size(), step.moved);
        EXPECT_EQ(changed.size(), step.changed);
        EXPECT_EQ(model.status(), RowListModelBase::Status::ready);
    }
    EXPECT_EQ(resets.size(), 0);
}

TEST_F(RowListModelTest, AMovedRowKeepsItsPersistentIndexAndAFailureKeepsTheRowsUntilAReload)
{
    sources.back().add(items("a b c"));
    // A persistent index follows its row only if the model announces a move. Were the row removed
    // and inserted again, the index would become invalid and row() would return -1.
    const QPersistentModelIndex c(model.index(2));
    sources.back().add(items("c a b"));
    EXPECT_EQ(c.row(), 0);
    EXPECT_EQ(model.rowAt(c.row()).id, u"c");

    // The rows received before the error stay readable in the failed state, so a view can go on
    // showing them.
    sources.back().addError(std::runtime_error("Could not connect."));
    EXPECT_EQ(model.status(), RowListModelBase::Status::failed);
    EXPECT_EQ(describeException(model.error()), u"Could not connect.");
    EXPECT_EQ(shown(), (QStringList { u"c"_qs, u"a"_qs, u"b"_qs }));

    model.reload();
    // The reload runs the provider again and adds a second controller. If it did not, back() would
    // still be the failed stream and the rest would test the wrong one.
    ASSERT_EQ(sources.size(), 2u);
    sources.back().add(items("a"));
    EXPECT_EQ(model.status(), RowListModelBase::Status::ready);
    EXPECT_EQ(shown(), QStringList { u"a"_qs });
}

TEST_F(RowListModelTest, AnAsyncViewShowsLoadingTheFailureWithRetryTheEmptyStateAndTheRows)
{
    auto* list = new QListView;
    // The list view does not own the model. The model belongs to the fixture, whose members are
    // destroyed after the locals of the test.
    list->setModel(&model);
    auto* empty = new QLabel(u"No items"_qs);
    AsyncView view(AppTranslations(u"en"_qs), list, empty);
    view.follow(model);
    // follow takes over the model's present status at once, without waiting for its next signal.
    EXPECT_EQ(view.state(), AsyncView::State::loading);

    sources.back().addError(AppApiException(api_messages::couldNotConnect(), app_error_code::noUsableAnswer));
    EXPECT_EQ(view.state(), AsyncView::State::error);
    EXPECT_EQ(view.errorLabel()->text(), api_messages::couldNotConnect());
    EXPECT_EQ(view.retryButton()->text(), u"Retry");
    view.retryButton()->click();
    ASSERT_EQ(sources.size(), 2u) << "Retry loads the rows again";
    EXPECT_EQ(view.state(), AsyncView::State::loading);

    // An empty result is a successful load, so the view leaves loading for its empty state, not
    // for the error.
    sources.back().add({});
    EXPECT_EQ(view.state(), AsyncView::State::empty);
    EXPECT_EQ(view.currentWidget(), empty);
    sources.back().add(items("a b"));
    EXPECT_EQ(view.state(), AsyncView::State::content);
    EXPECT_EQ(view.currentWidget(), list);
    // Losing the last rows has to bring the empty state back, not just the first load.
    sources.back().add({});
    EXPECT_EQ(view.state(), AsyncView::State::empty);
}

// The diagnostics log's entries that record a failure shown on screen.
std::vector<Json> shownFailureEntries()
{
    // The flush comes before the file is opened so that entries just logged are in it.
    ApiDiagnosticsLogger::flush();
    std::vector<Json> entries;
    QFile file(ApiDiagnosticsLogger::logFilePath());
    // If the file does not exist the result is simply empty, as after the test has removed it and
    // nothing was logged.
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : file.readAll().split('\n')) {
            // Splitting leaves an empty piece after the last newline. It does not parse, gives no
            // entry and is passed over.
            const std::optional<Json> entry = json::parse(line);
            if (entry && json::readText(*entry, "message") == u"A failure was shown") {
                entries.push_back(*entry);
            }
        }
    }
    return entries;
}

TEST_F(
    RowListModelTest, AFailureCardShowsOnlyTheUsersMessageInTheirLanguageAndLogsTheCodeAndTheExceptionsName)
{
    // The two AppApiException cases must show their own message and log their code. The two
    // runtime errors must show the general message, with their text kept off the screen, and log
    // no code.
    const struct {
        const char* name;
        std::exception_ptr error;
        const char* language;
        QString shown; // the English text, or its key's translation in another language
        const char* key;
        const char* loggedException;
        std::optional<qint64> loggedCode;
    } cases[] = {
        { "a service failure in Hindi",
            std::make_exception_ptr(
                AppApiException(api_messages::temporarilyUnavailable(), app_error_code::noUsableAnswer)),
            "hi", api_messages::temporarilyUnavailable(), "api.error.temporarily_unavailable",
            "AppApiException", 900 },
        { "a service failure in Tamil",
            std::make_exception_ptr(AppApiException(api_messages::notFound(), app_error_code::notFound)),
            "ta", api_messages::notFound(), "api.error.not_found", "AppApiException", 310 },
        { "a fault of the program in English",
            std::make_exception_ptr(std::runtime_error("no such table: kots")), "en",
            u"Something went wrong. Please try again."_qs, "common.error.unexpected", "std::runtime_error",
            std::nullopt },
        { "a fault of the program in Hindi",
            std::make_exception_ptr(std::runtime_error("no such table: kots")), "hi",
            u"Something went wrong. Please try again."_qs, "common.error.unexpected", "std::runtime_error",
            std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the log first means that the single entry expected below comes from this case.
        QFile::remove(ApiDiagnosticsLogger::logFilePath());
        const AppTranslations texts(QString::fromLatin1(c.language));
        const QString expected = texts.t(QString::fromLatin1(c.key), c.shown);
        // t returns the English text when a key has no translation. Without this check a missing
        // key would give the same English text on both sides and the test would still pass.
        if (texts.localeCode() != u"en") {
            ASSERT_NE(expected, c.shown) << "the built-in table translates " << c.key;
        }
        AsyncView view(texts, new QLabel, new QLabel);
        view.showFailure(u"Could not load KOTs"_qs, c.error);
        view.showFailure(u"Could not load KOTs"_qs, c.error); // shown again: logged once
        EXPECT_EQ(view.state(), AsyncView::State::error);
        EXPECT_EQ(view.errorLabel()->text(), u"Could not load KOTs\n"_qs + expected);
        // All of these are looked for in every case, so neither a class name, nor a code, nor the
        // text of the exception may appear in the card.
        for (const char* developerText :
            { "AppApiException", "900", "310", "runtime_error", "no such table" }) {
            EXPECT_FALSE(view.errorLabel()->text().contains(QLatin1String(developerText))) << developerText;
        }

        const std::vector<Json> logged = shownFailureEntries();
        ASSERT_EQ(logged.size(), 1u);
        const Json context = json::readObject(logged[0], "context");
        EXPECT_EQ(json::readText(context, "exception"), QString::fromLatin1(c.loggedException));
        // Both sides are optional: an entry without a code reads as no value, which is what the
        // runtime errors expect.
        EXPECT_EQ(json::readOptionalInt(context, "code"), c.loggedCode);
    }
}

TEST_F(RowListModelTest, ASnapshotFollowsItsEditsOnlyFromItsOwnBaseAndIsComparedByKeyOtherwise)
{
    using Edit = RowEdit<Item>;
    using Kind = Edit::Kind;
    const StreamProvider<RowSnapshot<Item>> snapshotsProvider { [](Ref&) {
        return Stream<RowSnapshot<Item>>();
    } };
    // The source is declared before the container because the override refers to it, so it also
    // outlives the container.
    StreamController<RowSnapshot<Item>> source;
    ProviderContainer snapshots { { snapshotsProvider.overrideWith([&](Ref&) { return source.stream(); }) } };
    RowListModel<Item> list { snapshots, snapshotsProvider, [](const Item& item) { return item.id; },
        [](const Item& item, int role) {
            return role == Qt::DisplayRole ? QVariant(item.name) : QVariant();
        } };
    QAbstractItemModelTester listTester { &list, QAbstractItemModelTester::FailureReportingMode::Fatal };
    const auto row = [](const char* id, const char* name) {
        return std::make_shared<const Item>(Item { QString::fromLatin1(id), QString::fromLatin1(name) });
    };
    const RowSnapshot<Item> first(items("a b c"));
    source.add(first);
    // The list after the change: c comes to the front with the new name x, while a and b reuse the
    // pointers of the first snapshot, as rows that did not change.
    const std::vector<RowSnapshot<Item>::RowPointer> moved { row("c", "x"), first.pointers()[0],
        first.pointers()[1] };
    // A base of 0 in this table stands for the version of the first snapshot and is replaced when
    // the snapshot is built. All three cases carry the same rows and must end the same way. The
    // second would wrongly drop row 0 if its edits were applied, and the third moves row 7 of a
    // list of three, so both must be worked out by comparing keys.
    const struct {
        const char* name;
        quint64 base;
        std::vector<Edit> edits;
        int movedSignals;
    } cases[] = {
        { "edits of the shown snapshot", 0, { { Kind::move, 2, 0, moved[0] } }, 1 },
        { "edits of another snapshot", 12345, { { Kind::remove, 0, -1, nullptr } }, 1 },
        { "edits that do not fit", 0, { { Kind::move, 7, 0, moved[0] } }, 1 },
    };
    for (const auto& step : cases) {
        SCOPED_TRACE(step.name);
        // The very same snapshot is sent again, because the edits apply only when their base is
        // the version being shown. A new snapshot with equal rows would not do.
        source.add(first);
        ASSERT_EQ(list.rowAt(2).name, u"c");
        QSignalSpy movedSpy(&list, &QAbstractItemModel::rowsMoved);
        QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
        source.add(RowSnapshot<Item>(moved, step.base == 0 ? first.version() : step.base, step.edits));
        EXPECT_EQ(list.rowAt(0).name, u"x");
        EXPECT_EQ(list.rowAt(1).id, u"a");
        EXPECT_EQ(list.rowAt(2).id, u"b");
        EXPECT_EQ(movedSpy.size(), step.movedSignals);
        // The move carries the renamed row, so applying the edit has to announce the new name as
        // well as the new place, just as the comparison by key does.
        EXPECT_EQ(changed.size(), 1);
        // Back to the first list for the next case.
        source.add(RowSnapshot<Item>(items("c")));
        source.add(RowSnapshot<Item>(items("a b c")));
    }
}

// The orders of two sources, most advanced status first, then by bill number
// (none first), patched after each of a seeded series of writes, against a
// full read of the same query.
TEST(RowListModelPatching, AWatchedListPatchedAfterRandomWritesEqualsAFullRead)
{
    LocalDatabase database;
    // Rows from "web" are written too but do not belong to this query, so a write can bring an
    // order into the list or take it out just by changing its source.
    auto query = database.localOrders().select();
    query.where(LocalOrders::orderSource.isIn(QStringList { u"pos"_qs, u"app"_qs }))
        .orderBy(LocalOrders::status, sql::SortOrder::Descending)
        .orderBy(LocalOrders::billNumber);
    const StreamProvider<RowSnapshot<LocalOrder>> ordersProvider { [](Ref&) {
        return Stream<RowSnapshot<LocalOrder>>();
    } };
    ProviderContainer container { { ordersProvider.overrideWith([&](Ref&) { return query.snapshots(); }) } };
    int patched = 0;
    const auto counted = container.listen(ordersProvider,
        [&](const AsyncValue<RowSnapshot<LocalOrder>>&, const AsyncValue<RowSnapshot<LocalOrder>>& next) {
            // A snapshot with a base other than 0 builds on an earlier one through edits, so this
            // counts the updates that came as patches and not as full reads.
            patched += next.hasValue() && next.valueOrNull()->base() != 0 ? 1 : 0;
        });
    RowListModel<LocalOrder> model { container, ordersProvider,
        [](const LocalOrder& order) { return order.id; },
        [](const LocalOrder& order, int role) {
            return role == Qt::DisplayRole ? QVariant(order.id) : QVariant();
        } };
    QAbstractItemModelTester tester { &model, QAbstractItemModelTester::FailureReportingMode::Fatal };
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    // The seed is fixed so that a failing run can be repeated with the same build.
    std::mt19937 random(17);
    // Gives a number from 0 to count - 1. The count must be above 0, since the remainder by zero
    // is undefined.
    const auto pick = [&](int count) { return int(random() % unsigned(count)); };
    const QStringList statuses { u"new"_qs, u"cooking"_qs, u"ready"_qs };
    const QStringList sources { u"pos"_qs, u"app"_qs, u"web"_qs };
    const auto order = [&](const QString& id) {
        auto row = LocalOrdersCompanion::insert(id, id, u"Asha"_qs, u"98"_qs, u"MG Road"_qs, 100,
            sources[pick(3)], statuses[pick(3)], QDateTime::fromSecsSinceEpoch(1767225600));
        // About a third of the orders get no bill number and the others share B0 to B4. Three
        // statuses times six bill values make 18 sort positions, so with more than 18 rows some
        // must tie, and the patched list has to order ties as a full read does.
        row.billNumber = pick(3) == 0 ? std::nullopt : std::optional(QStringLiteral("B%1").arg(pick(5)));
        return row;
    };
    // Forty ids are few enough that inserts often hit an existing order and deletes often find
    // one, though either may miss.
    const auto someId = [&] { return QStringLiteral("o%1").arg(pick(40)); };
    // Reads the query with a new patcher that has no earlier rows to build on, and marks
    // everything as written, so the result does not depend on the patches under test.
    const auto fullRead = [&] {
        auto reading = database.connection().run([query = query.query()](sql::Session& session) {
            sql::RowPatcher<LocalOrder> fresh(query);
            const RowSnapshot<LocalOrder> rows = *fresh.read(session, sql::WrittenRows::everything());
            return std::vector<LocalOrder>(rows.begin(), rows.end());
        });
        return test::runTask(std::move(reading));
    };
    const auto shown = [&] {
        std::vector<LocalOrder> rows;
        for (int index = 0; index < model.rowCount(); ++index) {
            rows.push_back(model.rowAt(index));
        }
        return rows;
    };
    for (int step = 0; step < 120; ++step) {
        // pick(6) gives 0 to 5, so kind 6 occurs once, at step 80. The remaining 39 steps then
        // fill the list again from an empty table.
        const int kind = step == 80 ? 6 : pick(6);
        SCOPED_TRACE(QStringLiteral("step %1, write %2").arg(step).arg(kind).toStdString());
        switch (kind) {
        case 0: // insert or change one
            test::runTask(database.localOrders().upsert(order(someId())));
            break;
        case 1: // delete one
            test::runTask(database.localOrders().deleteWhere(LocalOrders::id.equals(someId())));
            break;
        case 2: // several in one transaction
        case 3: // the same, rolled back
        {
            std::vector<LocalOrdersCompanion> rows;
            // Writes two to five orders. An id may come up twice, and the delete after them may
            // hit an order written in the same transaction.
            for (int count = 2 + pick(4); count > 0; --count) {
                rows.push_back(order(someId()));
            }
            const QString deleted = someId();
            const bool rolledBack = kind == 3;
            // The values are captured by copy, so the task does not depend on these locals while
            // it waits to run.
            auto writing
                = database.connection().transaction([rows, deleted, rolledBack](sql::Session& session) {
                      for (const auto& row : rows) {
                          session.upsert(row);
                      }
                      session.deleteWhere(LocalOrders::id.equals(deleted));
                      // The exception is thrown after all the writes, so there is something to
                      // undo. The list must then still equal the full read.
                      if (rolledBack) {
                          throw std::runtime_error("rolled back");
                      }
                  });
            if (rolledBack) {
                EXPECT_ANY_THROW(test::runTask(std::move(writing)));
            } else {
                test::runTask(std::move(writing));
            }
            break;
        }
        case 4: // more rows than are patched one by one
        {
            sql::Batch batch;
            // The ids are the same each time, so a second bulk write changes rows instead of
            // adding them. someId never names these rows, so the one write that deletes them is
            // the emptying of the table.
            for (int count = 0; count < 300; ++count) {
                batch.upsert(order(QStringLiteral("bulk%1").arg(count)));
            }
            test::runTask(database.connection().batch(std::move(batch)));
            break;
        }
        case 5: // the same values stored again
            // The guard keeps pick from being called with 0 while the list is empty.
            if (model.rowCount() > 0) {
                test::runTask(
                    database.localOrders().upsert(sql::toFullCompanion(model.rowAt(pick(model.rowCount())))));
            }
            break;
        case 6: // the whole table emptied at once
            test::runTask(database.localOrders().deleteAll());
            break;
        }
        const std::vector<LocalOrder> expected = fullRead();
        // The model learns of a write some time after the task has finished, so the test waits for
        // the lists to agree. Whole rows are compared in order, not just their ids.
        EXPECT_TRUE(test::waitUntil([&] { return shown() == expected; }, std::chrono::seconds(5)))
            << model.rowCount() << " rows shown, " << expected.size() << " read";
    }
    // Without this count the test would also pass if every write led to a full new read.
    EXPECT_GT(patched, 30) << "most writes are applied as patches";
    EXPECT_EQ(resets.size(), 0);
    test::runTask(database.close());
}

} // namespace
} // namespace dovrenta
