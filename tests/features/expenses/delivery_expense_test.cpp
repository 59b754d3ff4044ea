#include "core/database/local_database.h"
#include "core/utils/format_error.h"
#include "fake_clock.h"
#include "features/expenses/data/delivery_expense.h"
#include "run_task.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

TEST(DeliveryExpenseTest, ReadsTheServiceTolerantly)
{
    test::FakeClock clock;
    EXPECT_EQ(DeliveryExpense::fromJson({ { "expense_type", "Petrol" } }).expenseType, ExpenseType::other);
    EXPECT_EQ(DeliveryExpense::fromJson({ { "expense_type", "toll" } }).expenseType, ExpenseType::toll);
    EXPECT_EQ(DeliveryExpense::fromJson({ { "agent", { { "id", 1 } } }, { "user", { { "name", "Ravi" } } } })
                  .ownerUserName,
        u"Ravi");
    EXPECT_EQ(
        DeliveryExpense::fromJson({ { "agent", { { "name", "Anil" } } }, { "user", { { "name", "Ravi" } } } })
            .ownerUserName,
        u"Anil");
    EXPECT_EQ(DeliveryExpense::fromJson({ { "created_by", "Ravi" } }).createdByUserName, std::nullopt);
    EXPECT_EQ(DeliveryExpense::fromJson({ { "amount", "120.50" } }).amount, 120.5);
    EXPECT_EQ(DeliveryExpense::fromJson({ { "amount", "" } }).amount, 0);
    EXPECT_EQ(DeliveryExpense::fromJson(Json::object()).expenseDate, clock.now());
    EXPECT_EQ(DeliveryExpense::fromJson({ { "expense_date", "2026-01-15 10:30:00Z" } }).expenseDate,
        QDateTime(QDate(2026, 1, 15), QTime(10, 30), Qt::UTC));
    EXPECT_EQ(DeliveryExpense::fromJson({ { "expense_date", "2026-01-15" } }).expenseDate,
        QDateTime(QDate(2026, 1, 15), QTime(0, 0)));
    EXPECT_THROW(DeliveryExpense::fromJson(Json("x")), FormatError);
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
    EXPECT_EQ(rows.front().expenseType, u"parking");
    EXPECT_EQ(expenseFromLocal(rows.front()), expense);
}

} // namespace
} // namespace dovrenta
