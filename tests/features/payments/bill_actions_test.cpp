#include "features/payments/application/bill_actions.h"

#include <gtest/gtest.h>

#include <limits>

namespace dovrenta {
namespace {

AppUser userWith(AppRole role, QStringList permissions)
{
    AppUser user;
    user.role = role;
    user.permissions = std::move(permissions);
    user.hasPermissionList = true;
    return user;
}

PosBill bill(const char* status, double paid, double due, const char* tableStatus = "occupied")
{
    PosBill result;
    result.status = QString::fromUtf8(status);
    result.paidTotal = paid;
    result.balanceDue = due;
    PosOrder order;
    order.id = QStringLiteral("o1");
    order.orderType = QStringLiteral("eat_in");
    order.diningTableId = QStringLiteral("t1");
    if (tableStatus) {
        DiningTable table;
        table.status = QString::fromUtf8(tableStatus);
        order.table = table;
    }
    result.order = order;
    return result;
}

PosBill withTotal(PosBill made, double total)
{
    made.grandTotal = total;
    return made;
}

constexpr double unknown = std::numeric_limits<double>::quiet_NaN();

TEST(BillActions, FollowRightsRoleAndBillStatus)
{
    const AppUser cashier = userWith(AppRole::manager,
        { QStringLiteral("pos.settle_bill"), QStringLiteral("pos.discard_bill"),
            QStringLiteral("tables.mark_free"), QStringLiteral("pos.edit_bill") });
    const AppUser viewer = userWith(AppRole::manager, { QStringLiteral("pos.access") });
    const AppUser superAdmin = userWith(AppRole::superAdmin, {});
    // add, edit in POS, free shown, free enabled, discard shown, discard enabled, change payments, check a
    // waiting payment
    const struct {
        const char* name;
        PosBill bill;
        std::optional<AppUser> user;
        BillActions expected;
    } cases[] = {
        { "new bill", bill("generated", 0, 500), cashier,
            { true, true, false, false, true, true, false, true } },
        { "new bill, no rights", bill("generated", 0, 500), viewer,
            { false, true, false, false, true, false, false, false } },
        { "nobody signed in", bill("generated", 0, 500), std::nullopt,
            { false, true, false, false, true, false, false, false } },
        { "part paid", bill("generated", 100, 400), cashier,
            { true, false, false, false, false, false, false, true } },
        { "settled, table busy", bill("final", 500, 0), cashier,
            { false, false, true, true, false, false, false, true } },
        { "settled, no free right", bill("final", 500, 0), viewer,
            { false, false, true, false, false, false, false, false } },
        { "settled, table free", bill("final", 500, 0, "free"), cashier,
            { false, false, false, false, false, false, false, true } },
        { "settled, no table record", bill("final", 500, 0, nullptr), cashier,
            { false, false, true, true, false, false, false, true } },
        { "discarded with a balance", bill("discarded", 0, 500), cashier,
            { false, true, false, false, false, false, false, true } },
        { "super admin", bill("final", 500, 0), superAdmin,
            { false, false, true, true, false, false, true, true } },
        // Money that could not be read is neither collected nor paid up.
        { "balance unknown", bill("generated", 0, unknown), cashier,
            { false, true, false, false, true, true, false, true } },
        { "paid unknown", bill("generated", unknown, 646), cashier,
            { false, false, false, false, false, false, false, true } },
        { "total unknown, nothing due", withTotal(bill("final", 500, 0), unknown), cashier,
            { false, false, false, false, false, false, false, true } },
    };
    for (const auto& c : cases) {
        const BillActions actions = BillActions::of(c.bill, c.user);
        EXPECT_EQ(actions, c.expected) << c.name;
    }
}

} // namespace
} // namespace dovrenta
