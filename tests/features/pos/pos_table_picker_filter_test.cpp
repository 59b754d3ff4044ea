#include "features/pos/application/pos_table_picker_filter.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

DiningTable table(
    const char* id, const char* area, const char* name, qint64 seats, const char* state, qint64 sortOrder = 0)
{
    return { .id = QString::fromLatin1(id),
        .diningAreaId = QString::fromLatin1(area),
        .name = QString::fromLatin1(name),
        .seatCount = seats,
        .sortOrder = sortOrder,
        .operationalState = QString::fromLatin1(state) };
}

PosTableLock lockBy(const char* table, const char* session)
{
    return { .id = QStringLiteral("lock"),
        .diningTableId = QString::fromLatin1(table),
        .lockedByName = QStringLiteral("Ravi"),
        .lockedByEmployeeCode = QStringLiteral("017"),
        .sessionId = QString::fromLatin1(session) };
}

const QList<DiningArea> areas { { .id = QStringLiteral("g"), .name = QStringLiteral("Garden") },
    { .id = QStringLiteral("h"), .name = QStringLiteral("hall") } };

QStringList ids(const QList<PosTablePickerEntry>& entries)
{
    QStringList shown;
    for (const PosTablePickerEntry& entry : entries) {
        shown.append(entry.table.id);
    }
    return shown;
}

class PosTablePickerFilterTest : public ::testing::Test {
protected:
    PosTablePickerFilterTest() { state.locks.insert(QStringLiteral("lk"), lockBy("lk", "pos-other")); }

    QList<PosTablePickerEntry> entries(const QList<DiningTable>& tables, bool editing = false,
        std::optional<QString> current = std::nullopt) const
    {
        return posTablePickerEntries(tables, areas, state, current, editing);
    }

    PosTableLockState state { .sessionId = QStringLiteral("pos-mine") };
};

TEST_F(PosTablePickerFilterTest, EachSortOrdersByItsKeyThenAscendingByAreaSortOrderAndName)
{
    const QList<DiningTable> tables { table("oc", "g", "Oc", 4, "occupied"),
        table("in", "g", "In", 4, "inactive"), table("lk", "g", "Lk", 4, "available"),
        table("cl", "g", "Cl", 4, "cleaning_pending"), table("bp", "g", "Bp", 4, "billing_pending"),
        table("rf", "g", "Rf", 4, "ready_to_free"), table("h2", "h", "A2", 2, "available", 1),
        table("h1", "h", "B1", 6, "available", 0), table("g1", "g", "Z9", 8, "available", 5),
        table("gT", "g", "Twin", 2, "occupied", 9), table("hT", "h", "twin", 2, "occupied", 0) };
    const struct {
        PosTableSort sort;
        QStringList expected;
    } cases[] {
        { PosTableSort::recommended, { "g1", "h1", "h2", "rf", "bp", "cl", "oc", "gT", "hT", "lk", "in" } },
        // Same name in two areas: still ascending by area name.
        { PosTableSort::nameDescending,
            { "g1", "gT", "hT", "rf", "oc", "lk", "in", "cl", "bp", "h1", "h2" } },
        { PosTableSort::nameAscending, { "h2", "h1", "bp", "cl", "in", "lk", "oc", "rf", "gT", "hT", "g1" } },
        { PosTableSort::seatsDescending,
            { "g1", "h1", "bp", "cl", "in", "lk", "oc", "rf", "gT", "hT", "h2" } },
        { PosTableSort::status, { "g1", "h1", "h2", "bp", "cl", "in", "lk", "oc", "gT", "hT", "rf" } },
    };
    for (const auto& [sort, expected] : cases) {
        SCOPED_TRACE(int(sort));
        EXPECT_EQ(ids(filterAndSortPosTables(
                      entries(tables), std::nullopt, 0, PosTableStatusFilter::all, { .sort = sort })),
            expected);
    }
}

TEST_F(PosTablePickerFilterTest, FiltersByAreaSeatsStatusAndQuery)
{
    const QList<DiningTable> tables { table("a", "g", "Window", 4, "available"),
        table("b", "g", "Corner", 14, "billing_pending"), table("c", "h", "T4", 2, "occupied"),
        table("d", "h", "Bar", 6, "cleaning_pending"), table("e", "x", "Lost", 2, "available"),
        table("lk", "h", "Back", 8, "available") };
    const struct {
        std::optional<QString> area;
        qint64 seats;
        PosTableStatusFilter status;
        QString query;
        QStringList expected;
    } cases[] {
        { std::nullopt, 0, PosTableStatusFilter::all, u" BILLING "_qs, { "b" } },
        { std::nullopt, 0, PosTableStatusFilter::all, u"4"_qs, { "a", "b", "c" } },
        { std::nullopt, 0, PosTableStatusFilter::all, u"hall"_qs, { "d", "c", "lk" } },
        { std::nullopt, 0, PosTableStatusFilter::all, u"lost"_qs, { "e" } },
        { std::nullopt, 0, PosTableStatusFilter::all, u"lock"_qs, { "lk" } },
        { u""_qs, 6, PosTableStatusFilter::all, {}, { "b", "d", "lk" } },
        { u"h"_qs, 0, PosTableStatusFilter::all, {}, { "d", "c", "lk" } },
        { u"none"_qs, 0, PosTableStatusFilter::all, {}, {} },
        { std::nullopt, 0, PosTableStatusFilter::available, {}, { "e", "a" } },
        { std::nullopt, 0, PosTableStatusFilter::locked, {}, { "lk" } },
    };
    for (const auto& [area, seats, status, query, expected] : cases) {
        SCOPED_TRACE(query.toStdString());
        EXPECT_EQ(
            ids(filterAndSortPosTables(entries(tables), area, seats, status, { .text = query })), expected);
    }
}

TEST_F(PosTablePickerFilterTest, ChipCountsFollowTheFiltersButNotTheSearch)
{
    const QList<PosTablePickerEntry> all = entries({ table("a", "g", "A", 4, "available"),
        table("b", "g", "B", 8, "available"), table("lk", "g", "L", 8, "occupied") });
    // What a chip counts: the current area and seats, that status, no query.
    const auto count = [&](qint64 seats, PosTableStatusFilter status) {
        return filterAndSortPosTables(all, std::nullopt, seats, status).size();
    };
    EXPECT_EQ(count(0, PosTableStatusFilter::available), 2);
    EXPECT_EQ(count(6, PosTableStatusFilter::available), 1) << "a 4-seat table leaves every count";
    EXPECT_EQ(count(6, PosTableStatusFilter::all), 2);
    EXPECT_EQ(count(0, PosTableStatusFilter::occupied), 0)
        << "a table locked elsewhere counts as locked only";
    EXPECT_EQ(count(0, PosTableStatusFilter::locked), 1);
}

TEST_F(PosTablePickerFilterTest, OnlyFreeTablesAndTheEditedOrdersOwnTableCanBeChosen)
{
    state.locks.insert(QStringLiteral("own"), lockBy("own", "pos-mine"));
    DiningTable inactive = table("in", "g", "In", 4, "available");
    inactive.isActive = false;
    DiningTable billed = table("bl", "g", "Bl", 4, "available");
    billed.status = QStringLiteral("billed");
    const QList<DiningTable> tables { table("free", "g", "F", 4, "available"), inactive, billed,
        table("busy", "g", "B", 4, "occupied"), table("lk", "g", "L", 4, "available"),
        table("own", "g", "O", 4, "available") };
    const struct {
        bool editing;
        QString current;
        QStringList selectable;
    } cases[] {
        { false, u"busy"_qs, { "free", "own" } },
        { true, u"busy"_qs, { "free", "busy", "own" } },
        { true, u"lk"_qs, { "free", "own" } },
    };
    for (const auto& [editing, current, selectable] : cases) {
        SCOPED_TRACE(current.toStdString());
        QStringList chosen;
        for (const PosTablePickerEntry& entry : entries(tables, editing, current)) {
            if (entry.isSelectable()) {
                chosen.append(entry.table.id);
            }
        }
        EXPECT_EQ(chosen, selectable);
    }
    const PosTablePickerEntry locked = entries(tables)[4];
    EXPECT_EQ(locked.pickerState(), u"locked"_qs);
    EXPECT_EQ(locked.lockOwner, u"Ravi (EMP-017)"_qs);
    EXPECT_EQ(entries(tables)[5].pickerState(), u"available"_qs) << "this installation's own lock";
}

TEST_F(PosTablePickerFilterTest, AreaSummaryCountsEveryTableOfTheArea)
{
    DiningArea area { .id = QStringLiteral("g") };
    EXPECT_EQ(PosAreaSummary::of(area), PosAreaSummary {});
    area.tables = { table("a", "g", "A", 4, "available"), table("b", "g", "B", 2, "available"),
        table("c", "g", "C", 4, "billing_pending"), table("d", "g", "D", 4, "ready_to_free"),
        table("e", "g", "E", 4, "cleaning_pending"), table("f", "g", "F", 4, "occupied") };
    area.tables[1].isActive = false;
    EXPECT_EQ(PosAreaSummary::of(area),
        (PosAreaSummary { .available = 2, .total = 6, .availableSeats = 6, .billing = 2, .cleaning = 1 }));
    const QList<DiningArea> floors { { .id = u"1"_qs, .name = u"Roof"_qs, .floor = u"Top"_qs },
        { .id = u"2"_qs, .name = u"Patio"_qs } };
    EXPECT_EQ(searchPosAreas(floors, u" top "_qs).size(), 1);
    EXPECT_EQ(searchPosAreas(floors, u"  "_qs).size(), 2);
    EXPECT_EQ(searchPosAreas(floors, u"PAT"_qs).constFirst().id, u"2"_qs);
}

} // namespace
} // namespace dovrenta
