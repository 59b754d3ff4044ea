// The invoice link and settling a bill through the POS controller.
#include "features/payments/application/payment_amount.h"
#include "features/pos/application/pos_cart_rules.h"
#include "features/pos/application/pos_panel_rules.h"
#include "features/pos/data/bill_settlement.h"
#include "pos_controller_fixture.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

using test::PosControllerTest;

TEST(PosCartRulesTest, WhatsAppNumbersAndTheInvoiceLink)
{
    const struct {
        const char* phone;
        std::optional<QString> number;
    } cases[] = {
        { "98470 12345", QStringLiteral("919847012345") },
        { "(984) 701-2345", QStringLiteral("919847012345") },
        { "+91 98470 12345", QStringLiteral("919847012345") },
        { "12345", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(normalizeWhatsappPhone(QString::fromUtf8(c.phone)), c.number) << c.phone;
    }
    EXPECT_EQ(normalizeWhatsappPhone(std::nullopt), std::nullopt);

    EXPECT_EQ(posInvoiceWhatsAppLink(QStringLiteral("919847012345"), QStringLiteral("B-7"),
                  QStringLiteral("Café & Co"), QStringLiteral("https://x.test/b?id=1"))
                  .toString(QUrl::FullyEncoded),
        QStringLiteral("https://wa.me/919847012345?text=Invoice%20B-7%20from%20Caf%C3%A9%20%26%20Co%3A%20"
                       "https%3A%2F%2Fx.test%2Fb%3Fid%3D1"));
}

TEST_F(PosControllerTest, SettlingBooksTheCollectedAmountsOnTheBill)
{
    startEatIn();
    addLine("Tea", "15", "2");
    test::runTask(pos->saveOrder());
    const PosBill bill = pos->state().readonlyBill.value();
    const qint64 duePaise = qRound64(bill.balanceDue * 100);

    ui.collections.push_back(PaymentCollectionResult { .mode = PaymentCollectionMode::cash });
    ui.collections.push_back(PaymentCollectionResult { .mode = PaymentCollectionMode::upi,
        .storePaise = duePaise - 500,
        .personalPaise = 500,
        .comment = QStringLiteral("late") });
    test::runTask(pos->settleBill(bill)); // nothing collected: nothing sent
    test::runTask(pos->settleBill(bill));

    ASSERT_EQ(ui.collectionOrders.size(), 2u);
    EXPECT_DOUBLE_EQ(ui.collectionOrders[0].orderAmount, bill.balanceDue);
    const QList<Json> settles = bodies("POST", u"/pos/bills/" + bill.id + u"/settle");
    ASSERT_EQ(settles.size(), 1);
    const Json expected
        = Json::array({ Json { { "payment_type", "upi" }, { "amount", paiseToRupees(duePaise - 500) },
                            { "notes", "Store account - late" } },
            Json { { "payment_type", "upi" }, { "amount", 5.0 }, { "notes", "Personal account - late" } } });
    EXPECT_EQ(settles[0]["payments"].dump(), expected.dump());
    EXPECT_TRUE(pos->state().currentBill.value().isSettled());
    EXPECT_TRUE(pos->state().readonlyBill.value().isSettled());
    EXPECT_FALSE(pos->state().busy);
}

TEST_F(PosControllerTest, APaymentOnABillPaidOnAnotherTillIsRefusedAndTheTillShowsItPaid)
{
    startEatIn();
    addLine("Meals", "120", "1");
    test::runTask(pos->saveOrder());
    const PosBill stale = pos->state().readonlyBill.value();
    ASSERT_EQ(stale.grandTotal, 126);
    test::runTask(container()
                      .read(posRepositoryProvider)
                      ->settleBillWithPayments(stale,
                          { PosPaymentRequest { .paymentType = QStringLiteral("upi"), .amount = 126 } }));

    ui.collections.push_back(
        PaymentCollectionResult { .mode = PaymentCollectionMode::cash, .storePaise = 12600 });
    test::runTask(pos->settleBill(stale));
    const PosBill onService = test::runTask(container().read(posRepositoryProvider)->billDetails(stale.id));
    EXPECT_EQ(onService.paidTotal, 126);
    EXPECT_EQ(onService.payments.size(), 1);
    const PosState& state = pos->state();
    EXPECT_EQ(state.readonlyBill.value().paidTotal, 126);
    EXPECT_TRUE(state.currentBill.value().isSettled());
    EXPECT_EQ(state.tableBills.value(0).paidTotal, 126);
    EXPECT_FALSE(payTarget(state.readonlyBill, state.currentBill, state.tableBills));
    EXPECT_FALSE(state.busy);
}

TEST_F(PosControllerTest, AfterADiscardPayMakesANewBillOfTheOrderAndSettlesIt)
{
    startEatIn();
    addLine("Tea", "15", "2");
    test::runTask(pos->saveOrder());
    const PosBill discarded = pos->state().readonlyBill.value();
    test::runTask(pos->discardReadonlyBill());
    ASSERT_TRUE(billsOrderBeforePay(pos->state()));

    ui.collections.push_back(
        PaymentCollectionResult { .mode = PaymentCollectionMode::cash, .storePaise = 3200 });
    test::runTask(pos->pay());
    const PosBill paid = pos->state().readonlyBill.value();
    EXPECT_NE(paid.id, discarded.id);
    EXPECT_EQ(paid.grandTotal, 32);
    EXPECT_TRUE(paid.isSettled());
    EXPECT_EQ(ui.collectionOrders.size(), 1u);
    EXPECT_EQ(json::readText(*devices.pos().table(table.id), "status"), u"needs_cleaning");
    EXPECT_FALSE(billsOrderBeforePay(pos->state()));
    EXPECT_FALSE(pos->state().busy);
}

// ₹63 by UPI on a bill of ₹126 whose answer never comes back: the till reads
// the bill again and shows the payment the service applied, and a payment
// tried again while even that read fails goes with its first key, across a
// new settlement over the same local store, so that the service applies it once.
TEST_F(PosControllerTest, APaymentWhoseAnswerIsLostIsTakenOnce)
{
    const auto upi63
        = [] { return PaymentCollectionResult { .mode = PaymentCollectionMode::upi, .storePaise = 6300 }; };
    const auto keysSent = [this](const QString& path) {
        QSet<QByteArray> keys;
        for (const sandbox::SandboxRequest& request : sandbox().requestLog().entries()) {
            if (request.path == u"/api/v1" + path) {
                keys.insert(request.header("Idempotency-Key").value_or(QByteArray()));
            }
        }
        return keys;
    };
    startEatIn();
    addLine("Meals", "120", "1"); // 126 with its tax
    test::runTask(pos->saveOrder());
    const PosBill bill = pos->state().readonlyBill.value();
    ASSERT_EQ(bill.grandTotal, 126);
    const QString billPath = u"/pos/bills/" + bill.id;
    sandbox().setOverride(u"/api/v1" + billPath + u"/settle", sandbox::ResponseOverride::loseAnswer());

    ui.collections.push_back(upi63());
    test::runTask(pos->settleBill(bill));
    EXPECT_EQ(pos->state().readonlyBill.value().paidTotal, 63);
    EXPECT_EQ(pos->state().readonlyBill.value().balanceDue, 63);
    EXPECT_FALSE(pos->state().busy);

    // The rest, while the line loses every answer: the key stays with the payment.
    sandbox().setOverride(u"/api/v1" + billPath, sandbox::ResponseOverride::closeConnection(), "GET");
    ui.collections.push_back(upi63());
    test::runTask(pos->settleBill(pos->state().readonlyBill.value()));
    EXPECT_EQ(pos->state().readonlyBill.value().paidTotal, 63);
    sandbox().clearOverrides();
    container().invalidate(billSettlementProvider);
    ui.collections.push_back(upi63());
    test::runTask(pos->settleBill(pos->state().readonlyBill.value()));

    const PosBill settled = test::runTask(container().read(posRepositoryProvider)->billDetails(bill.id));
    EXPECT_EQ(settled.payments.size(), 2);
    EXPECT_EQ(settled.paidTotal, 126);
    EXPECT_EQ(settled.balanceDue, 0);
    EXPECT_EQ(pos->state().readonlyBill.value().paidTotal, 126);
    EXPECT_EQ(keysSent(billPath + u"/settle").size(), 2) << "one key per payment";
    // The order and the POS day as the service has them.
    const sandbox::TenantPos& service = sandbox().pos().of(sandbox().store().tenants().front());
    const Json& order = service.orders.back();
    EXPECT_EQ(order.value("order_amount", -1.0), 126);
    EXPECT_EQ(order.value("paid_amount", -1.0), 126);
    EXPECT_EQ(order.value("payment_type", Json()), "online");
    EXPECT_EQ(order.value("bill_number", Json()), bill.billNumber.toStdString());
    const PosDailyReport day = test::runTask(container().read(posRepositoryProvider)->dailyReport());
    EXPECT_EQ(day.billCount, 1);
    EXPECT_EQ(day.grossSales, 126);
    EXPECT_EQ(day.taxTotal, 6);
}

} // namespace
} // namespace dovrenta
