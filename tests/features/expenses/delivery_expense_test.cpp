/*
 * Checks how an expense is read from the service's JSON and how it survives the local store.
 * Bodies go through DeliveryExpense::fromJson, then expenseToLocal, an upsert and a select, and
 * come back through expenseFromLocal. An unknown amount is held as NaN along that path, so the
 * checks ask std::isnan before comparing values.
 */
#include "core/database/local_database.h"
#include "core/utils/format_error.h"
#include "fake_clock.h"
#include "features/expenses/data/delivery_expense.h"
#include "run_task.h"

#include <gtest/gtest.h>

#include <cmath>

namespace dovrenta {
namespace {

TEST(DeliveryExpenseTest, ReadsTheServiceTolerantly)
{
    // A missing expense_date falls back to the current time, which can be compared with
    // clock.now() below only because the clock is fake.
    test::FakeClock clock;
    EXPECT_EQ(DeliveryExpense::fromJson({ { "expense_type", "Petrol" } }).expenseType, ExpenseType::other);
    EXPECT_EQ(DeliveryExpense::fromJson({ { "expense_type", "toll" } }).expenseType, ExpenseType::toll);
    // An agent object without a name does not block the fallback to the user's name. When both
    // have one, the agent's wins.
    EXPECT_EQ(DeliveryExpense::fromJson({ { "agent", { { "id", 1 } } }, { "user", { { "name", "Ravi" } } } })
                  .ownerUserName,
        u"Ravi");
    EXPECT_EQ(
        DeliveryExpense::fromJson({ { "agent", { { "name", "Anil" } } }, { "user", { { "name", "Ravi" } } } })
            .ownerUserName,
        u"Anil");
    EXPECT_EQ(DeliveryExpense::fromJson({ { "created_by", "Ravi" } }).createdByUserName, std::nullopt);
    EXPECT_EQ(DeliveryExpense::fromJson({ { "amount", "120.50" } }).amount, 120.5);
    EXPECT_EQ(DeliveryExpense::fromJson(Json::object()).expenseDate, clock.now());
    EXPECT_EQ(DeliveryExpense::fromJson({ { "expense_date", "2026-01-15 10:30:00Z" } }).expenseDate,
        QDateTime(QDate(2026, 1, 15), QTime(10, 30), Qt::UTC));
    // A date without a time or zone becomes midnight in the machine's local time.
    EXPECT_EQ(DeliveryExpense::fromJson({ { "expense_date", "2026-01-15" } }).expenseDate,
        QDateTime(QDate(2026, 1, 15), QTime(0, 0)));
    EXPECT_THROW(DeliveryExpense::fromJson(Json("x")), FormatError);
}

// An amount that did not come, cannot be read, is beyond what the POS takes
// or is below 0 is unknown, and stays unknown through the local store.
TEST(DeliveryExpenseTest, AnAmountNobodyKnowsIsUnknownHereAndInTheLocalStore)
{
    test::FakeClock clock;
    const struct {
        Json amount;
        std::optional<double> read; // none: unknown
    } cases[] = {
        { Json(46), 46.0 },
        { Json("120.50"), 120.5 },
        { Json(0), 0.0 },
        { Json(), std::nullopt },
        { Json(""), std::nullopt },
        { Json("abc"), std::nullopt },
        { Json(-5), std::nullopt },
        { Json(1e17), std::nullopt },
        { Json(1e308), std::nullopt },
    };
    LocalDatabase database;
    // Each pass writes the same id into one database, so the upsert has to replace the row. After
    // the 0 case, for instance, the unknown amount must overwrite a stored 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount.dump());
        Json body { { "id", "e1" }, { "agent_id", "a1" }, { "expense_type", "petrol" } };
        // The null case leaves the key out of the body altogether.
        if (!c.amount.is_null()) {
            body["amount"] = c.amount;
        }
        const DeliveryExpense expense = DeliveryExpense::fromJson(body);
        // NaN never equals itself, so an unknown amount needs isnan rather than EXPECT_EQ.
        EXPECT_EQ(std::isnan(expense.amount), !c.read.has_value());
        if (c.read) {
            EXPECT_EQ(expense.amount, *c.read);
        }
        test::runTask(database.localExpenses().upsert(expenseToLocal(expense)));
        const auto rows = test::runTask(database.localExpenses().select().get());
        ASSERT_EQ(rows.size(), 1u);
        const double stored = expenseFromLocal(rows.front()).amount;
        EXPECT_EQ(std::isnan(stored), !c.read.has_value());
        if (c.read) {
            EXPECT_EQ(stored, *c.read);
        }
    }
}

TEST(DeliveryExpenseTest, LocalRowRoundTrip)
{
    const DeliveryExpense expense = DeliveryExpense::fromJson(Json::parse(R"({"id": "e1", "agent_id": "a1",
        "created_by_user_id": "u1", "created_by": {"name": "Meera"}, "agent": {"name": "Anil"}, "order_id": "o1",
        "expense_type": "parking", "amount": 40, "expense_date": "2026-01-15T10:30:00Z", "notes": "mall"})"));
    LocalDatabase database;
    test::runTask(database.localExpenses().upsert(expenseToLocal(expense)));
    const auto rows = test::runTask(database.localExpenses().select().get());
    ASSERT_EQ(rows.size(), 1u);
    // The type is stored as its service word, not as a number.
    EXPECT_EQ(rows.front().expenseType, u"parking");
    EXPECT_EQ(expenseFromLocal(rows.front()), expense);
}

} // namespace
} // namespace dovrenta
