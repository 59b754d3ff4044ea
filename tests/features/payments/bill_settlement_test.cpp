#include "core/utils/money_format.h"
#include "features/payments/application/payment_collection_form.h"
#include "run_task.h"
#include "sync_fixture.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

// A bill collected through the collection form and settled on the sandbox.
class BillSettlementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        f.signIn(QStringLiteral("9847000004")); // the receptionist works the till
        repository = f.session.container.read(posRepositoryProvider);
        const Json& areas = f.session.sandbox.service().store().tenants().front().diningAreas;
        const PosOrder order = test::runTask(repository->createOrder({
            .orderType = PosOrderType::eatIn,
            .items = { PosCartItem { .name = QStringLiteral("Thali"), .unitPrice = 333.34, .quantity = 1 } },
            .diningTableId = json::readText(areas[0]["tables"][0], "id"),
        }));
        bill = test::runTask(repository->billOrder(order));
    }

    QList<QByteArray> settleBodies()
    {
        QList<QByteArray> bodies;
        for (const auto& request : f.session.sandbox.requestsTo(u"/pos/bills/" + bill.id + u"/settle")) {
            bodies.append(request.body);
        }
        return bodies;
    }

    test::SyncFixture f;
    std::shared_ptr<PosRepository> repository;
    PosBill bill;
};

TEST_F(BillSettlementTest, SplitCollectionSettlesWithOnePaymentPerAccount)
{
    ASSERT_EQ(toPaise(bill.balanceDue), 35000);
    PaymentCollectionForm form(toPaise(bill.balanceDue));
    form.setStoreText(QStringLiteral("300"));
    form.setPersonalText(QStringLiteral("50"));
    form.setComment(QStringLiteral(" late "));
    const auto result = form.submit();
    ASSERT_TRUE(result);
    const PosBill settled = test::runTask(repository->settleBillWithPayments(bill, billPayments(*result)));
    EXPECT_EQ(settleBodies(),
        QList<QByteArray> {
            R"({"payments":[{"payment_type":"upi","amount":300.0,"notes":"Store account - late"},)"
            R"({"payment_type":"upi","amount":50.0,"notes":"Personal account - late"}]})" });
    EXPECT_TRUE(settled.isSettled());
    EXPECT_EQ(settled.paidTotal, 350);
}

TEST_F(BillSettlementTest, ShortfallWithoutCommentSendsNothing)
{
    PaymentCollectionForm form(toPaise(bill.balanceDue));
    form.setStoreText(QStringLiteral("300"));
    EXPECT_FALSE(form.submit());
    EXPECT_EQ(form.errorKey(), QStringLiteral("payment.error.short_comment"));
    EXPECT_TRUE(settleBodies().isEmpty());
}

} // namespace
} // namespace dovrenta
