/*
 * Checks the rules behind the tables screens as plain values, with no window or service: which
 * status moves are offered, which lock withholds them, how bills add up, and how history filters
 * become a route query, a request key and picker bounds. The larger tests walk through a list of
 * cases and name each one with SCOPED_TRACE, so a failed comparison tells its row. Small helpers
 * build the user, the bill or the list of targets that a comparison needs and leave other fields
 * at their defaults.
 */
#include "features/tables/application/table_details_metrics.h"
#include "features/tables/application/table_history_filters.h"
#include "features/tables/application/table_status_rules.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

// Keeps the order in which the moves are offered, so the comparisons below check the order as well
// as the content. Labels are left aside.
QStringList targets(const QList<TableStatusAction>& actions)
{
    QStringList shown;
    for (const TableStatusAction& action : actions) {
        shown.append(action.targetStatus);
    }
    return shown;
}

AppUser memberWith(QStringList permissions)
{
    AppUser user;
    // The role is the same for each user made here, so differences between the expected
    // permissions come from the list alone.
    user.role = AppRole::cleaner;
    user.permissions = std::move(permissions);
    user.hasPermissionList = true;
    return user;
}

TEST(TableStatusRulesTest, TheMovesOfEachStatusByPermissionAndCleaningRule)
{
    // The flags stand in the order occupied, cleaning, free. Without the first, as in cleaner, a
    // free table can no longer be marked occupied.
    const TablePermissions all { true, true, true };
    const TablePermissions cleaner { false, true, true };
    const TablePermissions cleaningOnly { false, true, false };
    const TablePermissions freeOnly { false, false, true };
    const TablePermissions none {};
    struct Case {
        const char* status;
        bool requireCleaning;
        TablePermissions permissions;
        QStringList expected;
    };
    const QString occupied = QStringLiteral("occupied");
    const QString free = QStringLiteral("free");
    const QString cleaning = QStringLiteral("needs_cleaning");
    // With cleaning required an occupied table loses its direct move to free: all goes from {
    // free, cleaning } to { cleaning }, and freeOnly is left with nothing. From needs_cleaning the
    // move to free stays. A status the rules do not know, such as reserved_later, can still be
    // freed by a user who may mark free.
    const std::vector<Case> cases {
        { "free", false, all, { occupied, cleaning } },
        { "free", true, all, { occupied, cleaning } },
        { "free", false, cleaner, { cleaning } },
        { "free", false, cleaningOnly, { cleaning } },
        { "free", false, freeOnly, {} },
        { "occupied", false, all, { free, cleaning } },
        { "occupied", true, all, { cleaning } },
        { "occupied", false, cleaner, { free, cleaning } },
        { "occupied", true, cleaner, { cleaning } },
        { "occupied", false, freeOnly, { free } },
        { "occupied", true, freeOnly, {} },
        { "billed", false, all, { free, cleaning } },
        { "billed", true, cleaningOnly, { cleaning } },
        { "needs_cleaning", false, all, { free } },
        { "needs_cleaning", true, freeOnly, { free } },
        { "needs_cleaning", true, cleaningOnly, {} },
        { "reserved_later", true, freeOnly, { free } },
        { "reserved_later", false, cleaningOnly, {} },
        { "occupied", false, none, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.status) + (c.requireCleaning ? " cleaning required" : ""));
        EXPECT_EQ(targets(actionsForStatus(QString::fromLatin1(c.status), c.requireCleaning, c.permissions)),
            c.expected);
    }
    // The rows above compare targets only, so a label is checked here on its own.
    EXPECT_EQ(TableStatusAction::markFree().label, QStringLiteral("Mark free"));
}

TEST(TableStatusRulesTest, PermissionsFollowTheUserAndNobodyMayDoAnything)
{
    // Nobody signed in gives the default permissions, the same value as none in the test above,
    // which offers no move.
    EXPECT_EQ(TablePermissions::of(std::nullopt), TablePermissions {});
    // The single permission tables.change_status sets all three flags.
    EXPECT_EQ(TablePermissions::of(memberWith({ QStringLiteral("tables.change_status") })),
        (TablePermissions { true, true, true }));
    // tables.view_cleaning adds no flag of its own: only the one for free is set.
    EXPECT_EQ(TablePermissions::of(
                  memberWith({ QStringLiteral("tables.mark_free"), QStringLiteral("tables.view_cleaning") })),
        (TablePermissions { false, false, true }));
    EXPECT_EQ(TablePermissions::of(memberWith({ QStringLiteral("tables.mark_cleaning") })),
        (TablePermissions { false, true, false }));
}

TEST(TableStatusRulesTest, OnlyAnotherSessionsLockOrAnInactiveTableWithholdsTheMoves)
{
    const TablePermissions all { true, true, true };
    DiningTable table;
    table.status = QStringLiteral("free");
    PosTableLock lock;
    lock.sessionId = QStringLiteral("pos-own");
    EXPECT_FALSE(isLockedByOther(std::nullopt, QStringLiteral("pos-own")));
    EXPECT_FALSE(isLockedByOther(lock, QStringLiteral("pos-own")));
    // The two moves are occupied and needs_cleaning, all that a free table has, so the session's
    // own lock takes nothing away.
    EXPECT_EQ(offeredActions(table, lock, QStringLiteral("pos-own"), false, all).size(), 2);
    EXPECT_TRUE(isLockedByOther(lock, QStringLiteral("pos-mine")));
    EXPECT_TRUE(offeredActions(table, lock, QStringLiteral("pos-mine"), false, all).isEmpty());
    lock.sessionId.reset(); // a lock of unknown session is someone else's
    EXPECT_TRUE(isLockedByOther(lock, QStringLiteral("pos-own")));
    table.isActive = false;
    // No lock is passed here, so the empty list can only come from the inactive table.
    EXPECT_TRUE(offeredActions(table, std::nullopt, QStringLiteral("pos-own"), false, all).isEmpty());
}

TEST(TableStatusRulesTest, TheSelectedAreaFallsBackToTheFirst)
{
    const QList<DiningArea> areas { { .id = QStringLiteral("a") }, { .id = QStringLiteral("b") } };
    // The result is a pointer and is null for an empty list, so callers must check it before
    // reading the id. With areas present, an unset or unknown id gives the first one.
    EXPECT_EQ(selectedArea({}, QStringLiteral("a")), nullptr);
    EXPECT_EQ(selectedArea(areas, std::nullopt)->id, QStringLiteral("a"));
    EXPECT_EQ(selectedArea(areas, QStringLiteral("b"))->id, QStringLiteral("b"));
    EXPECT_EQ(selectedArea(areas, QStringLiteral("gone"))->id, QStringLiteral("a"));
    EXPECT_EQ(spacedWireValue(QStringLiteral("needs_cleaning")), QStringLiteral("needs cleaning"));
}

// Sets the status and the balance due only. The test of shown totals adds a grand total and an
// order on top.
PosBill bill(const char* status, double balanceDue)
{
    PosBill made;
    made.status = QString::fromLatin1(status);
    made.balanceDue = balanceDue;
    return made;
}

TEST(TableDetailsMetricsTest, DiscardedBillsAreNeitherOpenNorDue)
{
    struct Case {
        const char* name;
        QList<PosBill> bills;
        qsizetype openBills;
        double balanceDue;
    };
    // A discarded bill drops out of both figures even when it still carries a balance: 150 and 80
    // give 150, not 230. A final bill with nothing due is not open either, so the settled row
    // counts one bill and 20.5.
    const std::vector<Case> cases {
        { "generated and discarded without balance", { bill("generated", 150), bill("discarded", 0) }, 1,
            150 },
        { "discarded with its balance", { bill("generated", 150), bill("discarded", 80) }, 1, 150 },
        { "settled", { bill("final", 0), bill("generated", 20.5) }, 1, 20.5 },
        { "none", {}, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PosTableDetails details;
        // Two default orders give the 2 expected in each row, whatever the bills are.
        details.orders = { PosOrder {}, PosOrder {} };
        details.bills = c.bills;
        EXPECT_EQ(TableDetailsMetrics::of(details), (TableDetailsMetrics { 2, c.openBills, c.balanceDue }));
    }
}

// An order priced at ₹89.25 whose bill rounds it to ₹89 shows ₹89 beside its bill.
TEST(TableDetailsMetricsTest, AnOrderWithABillShowsTheBillsTotal)
{
    PosOrder billed;
    billed.id = QStringLiteral("o-1");
    billed.grandTotal = 89.25;
    // The price is the same and only the id differs, so the two orders can be told apart only by
    // matching bills to order ids.
    PosOrder unbilled = billed;
    unbilled.id = QStringLiteral("o-2");
    const auto billOf = [](const PosOrder& order, const char* status, double total) {
        PosBill made = bill(status, total);
        made.grandTotal = total;
        made.order = order;
        return made;
    };
    PosTableDetails details;
    details.orders = { billed, unbilled };
    // The discarded bill comes first on purpose: taking the order's first bill without looking at
    // its status would show 120 instead of 89.
    details.bills = { billOf(billed, "discarded", 120), billOf(billed, "generated", 89) };
    EXPECT_EQ(shownOrderTotal(details, billed), 89);
    EXPECT_EQ(shownOrderTotal(details, unbilled), 89.25);
}

TEST(TableHistoryFiltersTest, TheRouteQueryAndTheRequestLeaveOutWhatIsNotSet)
{
    const QString table = QStringLiteral("t-1");
    const TableHistoryFilters none = TableHistoryFilters::fromRoute(table, {});
    EXPECT_EQ(none.listKey(), (TableSessionQuery { table, {}, {}, {} }));
    EXPECT_TRUE(none.routeQuery().isEmpty());

    // The to date is not written year first with dashes, so it is dropped without disturbing the
    // from date. The customer is trimmed to "Anu".
    const TableHistoryFilters read = TableHistoryFilters::fromRoute(table,
        { { QStringLiteral("from"), QStringLiteral("2026-01-05") },
            { QStringLiteral("to"), QStringLiteral("05/01/2026") },
            { QStringLiteral("customer"), QStringLiteral("  Anu ") } });
    EXPECT_EQ(read.from, QDate(2026, 1, 5));
    EXPECT_EQ(read.to, std::nullopt);
    EXPECT_EQ(read.listKey(),
        (TableSessionQuery { table, QStringLiteral("2026-01-05"), {}, QStringLiteral("Anu") }));
    // Writing the filters back leaves out the rejected to date, so the unreadable value is not
    // carried into the next address.
    EXPECT_EQ(read.routeQuery(),
        (QMap<QString, QString> { { QStringLiteral("from"), QStringLiteral("2026-01-05") },
            { QStringLiteral("customer"), QStringLiteral("Anu") } }));

    // Fields can also be set directly, past fromRoute. The three spaces must then be left out when
    // the query is written.
    TableHistoryFilters blank = none;
    blank.customer = QStringLiteral("   ");
    blank.to = QDate(2026, 12, 1);
    EXPECT_EQ(blank.routeQuery(),
        (QMap<QString, QString> { { QStringLiteral("to"), QStringLiteral("2026-12-01") } }));
    EXPECT_EQ(historyDateValue(QDate(2026, 1, 5)), QStringLiteral("2026-01-05"));
}

TEST(TableHistoryFiltersTest, PickersOpenOnADateInsideTheirBounds)
{
    // A fixed day keeps the expected bounds independent of the date on which the test runs.
    const QDate today(2026, 3, 10);
    struct Case {
        const char* name;
        std::optional<QDate> value;
        std::optional<QDate> earliest;
        HistoryDateBounds expected;
    };
    // Each expected value reads earliest day, opening day, latest day. Without a from date the
    // earliest is 1 January 2020. The opening day is brought inside the bounds: 1 January 2026
    // with a from date of 1 February opens on 1 February, and 1 June 2027 opens on today. A from
    // date after today is itself lowered to today, so the earliest day does not pass the latest.
    const std::vector<Case> cases {
        { "nothing set", {}, {}, { QDate(2020, 1, 1), today, today } },
        { "a date", QDate(2026, 1, 5), {}, { QDate(2020, 1, 1), QDate(2026, 1, 5), today } },
        { "a to date after the from date", QDate(2026, 2, 1), QDate(2026, 1, 5),
            { QDate(2026, 1, 5), QDate(2026, 2, 1), today } },
        { "no to date opens at the from date", {}, QDate(2026, 1, 5),
            { QDate(2026, 1, 5), QDate(2026, 1, 5), today } },
        { "a to date before a later from date", QDate(2026, 1, 1), QDate(2026, 2, 1),
            { QDate(2026, 2, 1), QDate(2026, 2, 1), today } },
        { "a date from a link after today", QDate(2027, 6, 1), {}, { QDate(2020, 1, 1), today, today } },
        { "a from date after today", {}, QDate(2027, 6, 1), { today, today, today } },
        { "a date before 2020", QDate(2019, 5, 1), {}, { QDate(2020, 1, 1), QDate(2020, 1, 1), today } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HistoryDateBounds::of(c.value, c.earliest, today), c.expected);
    }
}

TEST(TableHistoryFiltersTest, ASessionRangeShowsTheStartDayAndBothTimes)
{
    // The locale is fixed because the day and month names and the 12-hour clock in the expected
    // texts depend on it.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QString unknown = QStringLiteral("Date unknown");
    TableSessionSummary session;
    EXPECT_EQ(historySessionRange(session, english, unknown), unknown);
    // The times are made in the machine's own zone, so a conversion to local time leaves 19:30 as
    // it is wherever the test runs.
    session.startedAt = QDateTime(QDate(2026, 1, 5), QTime(19, 30), QTimeZone::systemTimeZone());
    EXPECT_EQ(historySessionRange(session, english, unknown), QStringLiteral("Mon, Jan 5 - 7:30 PM"));
    // Past midnight the end's day is not shown.
    session.endedAt = QDateTime(QDate(2026, 1, 6), QTime(0, 45), QTimeZone::systemTimeZone());
    EXPECT_EQ(
        historySessionRange(session, english, unknown), QStringLiteral("Mon, Jan 5 - 7:30 PM to 12:45 AM"));
}

} // namespace
} // namespace dovrenta
