#include "app/router/app_router.h"
#include "app/theme/app_theme.h"
#include "core/localization/app_localization_providers.h"
#include "core/utils/money_format.h"
#include "features/payments/presentation/bill_detail_screen.h"
#include "features/payments/presentation/bill_payment_sheets.h"
#include "features/pos/data/pos_repository.h"
#include "http_session_fixture.h"
#include "layout_check.h"
#include "run_task.h"
#include "shared/widgets/async_view.h"
#include "support/fake_dialogs.h"
#include "support/fake_shell_services.h"
#include "support/themed_test.h"
#include "widget_snapshot.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>

namespace dovrenta {
namespace {

using test::runTask;
using test::waitUntil;

// Sheets that answer as the test says, and remember what they were asked.
class ScriptedSheets final : public PaymentSheets {
public:
    std::optional<BillPaymentResult> collected;
    std::optional<PosPaymentRequest> edited;
    int asked = 0;

    QCoro::Task<std::optional<PaymentCollectionResult>> collectOrderPayment(
        DeliveryOrder, PaymentSettings) override
    {
        ++asked;
        co_return std::nullopt;
    }
    QCoro::Task<> showOrderQr(DeliveryOrder, PaymentSettings) override { co_return; }
    QCoro::Task<> showBillQr(PosBill, PaymentSettings) override { co_return; }
    QCoro::Task<std::optional<BillPaymentResult>> collectBillPayment(PosBill, PaymentSettings) override
    {
        ++asked;
        co_return collected;
    }
    QCoro::Task<std::optional<PosPaymentRequest>> editPayment(PosBillPayment) override
    {
        ++asked;
        co_return edited;
    }
};

// A bill of the sample restaurant's first table on the sandbox, and its
// screen and controller, signed in as the super admin.
class BillDetailTest : public test::ThemedTest {
protected:
    BillDetailTest()
        : session_(0, std::nullopt, withDialogs())
    {
        session_.selectTenant(QStringLiteral("DOVR2026"));
        session_.signIn(QStringLiteral("9847000001"));
        setUser(test::shellUser(AppRole::superAdmin));
        repository_ = session_.container.read(posRepositoryProvider);
        const Json& areas = session_.sandbox.service().store().tenants().front().diningAreas;
        tableId_ = json::readText(areas[0]["tables"][0], "id");
        const PosOrder order = runTask(repository_->createOrder({
            .orderType = PosOrderType::eatIn,
            .items = { PosCartItem { .name = QStringLiteral("Thali"), .unitPrice = 333.34, .quantity = 1 } },
            .diningTableId = tableId_,
            .customerPhone = QStringLiteral("98470 12345"),
        }));
        bill_ = runTask(repository_->billOrder(order));
    }

    std::vector<Override> withDialogs()
    {
        std::vector<Override> overrides = test::shellStateInTestHands();
        overrides.push_back(dialogsProvider.overrideWithValue(dialogs_));
        return overrides;
    }

    void setUser(AppUser user) { shell_.setUser(std::move(user)); }

    BillDetailController controller()
    {
        return BillDetailController(session_.container, bill_.id,
            { sheets_,
                [this](ConfirmationTexts texts) -> QCoro::Task<bool> {
                    confirmations_.append(texts);
                    const bool answer = !answers_.empty() && answers_.front();
                    if (!answers_.empty()) {
                        answers_.pop_front();
                    }
                    co_return answer;
                },
                [](PrintArea) -> QCoro::Task<std::optional<PrintPreference>> { co_return std::nullopt; } });
    }

    // "METHOD body" of every request to `path`.
    QStringList requestsTo(const QString& path)
    {
        QStringList sent;
        for (const auto& request : session_.sandbox.requestsTo(path)) {
            sent.append(request.method + u' ' + QString::fromUtf8(request.body));
        }
        return sent;
    }

    PosBill reloaded() { return runTask(session_.container.future(posBillProvider(bill_.id))); }

    std::unique_ptr<BillDetailScreen> openScreen(int width, const QString& from = QStringLiteral("tables"))
    {
        router_.goToLocation(u"/admin/pos/bills/" + bill_.id + u"?from=" + from);
        auto screen = std::make_unique<BillDetailScreen>(shell_, router_.current());
        screen->resize(width, 900);
        screen->show();
        QApplication::setActiveWindow(screen.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(screen.get()));
        EXPECT_TRUE(waitUntil([&] { return screen->view()->state() == AsyncView::State::content; }));
        return screen;
    }

    std::shared_ptr<test::FakeDialogs> dialogs_ = std::make_shared<test::FakeDialogs>();
    test::SessionFixture session_;
    AppRouter router_ { test::guardOver(session_.container) };
    test::FakeShellServices shell_ { session_.container, router_ };
    std::shared_ptr<PosRepository> repository_;
    std::shared_ptr<ScriptedSheets> sheets_ = std::make_shared<ScriptedSheets>();
    QList<ConfirmationTexts> confirmations_;
    std::deque<bool> answers_;
    QString tableId_;
    PosBill bill_;
};

TEST_F(BillDetailTest, CollectingSettlesTheAccountPaymentsOnceAndReloadsTheBill)
{
    BillDetailController bills = controller();
    EXPECT_EQ(runTask(bills.collectPayment(bill_)), BillChange::none);
    sheets_->collected = BillPaymentResult { QStringLiteral("upi"), 30000, 5000, QStringLiteral("late") };
    EXPECT_EQ(runTask(bills.collectPayment(bill_)), BillChange::paymentRecorded);
    EXPECT_EQ(requestsTo(u"/pos/bills/" + bill_.id + u"/settle"),
        QStringList { QStringLiteral(
            R"(POST {"payments":[{"payment_type":"upi","amount":300.0,"notes":"Store account - late"},)"
            R"({"payment_type":"upi","amount":50.0,"notes":"Personal account - late"}]})") });
    EXPECT_EQ(reloaded().paidTotal, 350);
    EXPECT_TRUE(reloaded().isSettled());
}

TEST_F(BillDetailTest, PaymentsAreEditedAndDeletedAfterAYes)
{
    BillDetailController bills = controller();
    sheets_->collected = BillPaymentResult { QStringLiteral("cash"), 20000, 0, std::nullopt };
    runTask(bills.collectPayment(bill_));
    const PosBill paid = reloaded();
    ASSERT_EQ(paid.payments.size(), 1);
    const PosBillPayment payment = paid.payments.front();
    const QString path = u"/pos/bill-payments/" + payment.id;

    sheets_->edited = PosPaymentRequest { QStringLiteral("card"), 99.5, std::nullopt };
    EXPECT_EQ(runTask(bills.editPayment(paid, payment)), BillChange::paymentUpdated);
    EXPECT_EQ(reloaded().paidTotal, 99.5);

    answers_ = { false, true };
    EXPECT_EQ(runTask(bills.deletePayment(paid, payment)), BillChange::none);
    EXPECT_EQ(runTask(bills.deletePayment(paid, payment)), BillChange::paymentDeleted);
    EXPECT_EQ(requestsTo(path),
        (QStringList { QStringLiteral(R"(PATCH {"payment_type":"card","amount":99.5,"notes":null})"),
            QStringLiteral("DELETE ") }));
    EXPECT_EQ(confirmations_.front().title, QStringLiteral("Delete payment?"));
    EXPECT_EQ(
        confirmations_.front().message, QStringLiteral("₹200 Cash payment will be removed from this bill."));
    EXPECT_EQ(reloaded().paidTotal, 0);
}

TEST_F(BillDetailTest, DiscardingAndFreeingTheTableAskFirst)
{
    BillDetailController bills = controller();
    answers_ = { true };
    EXPECT_EQ(runTask(bills.discard(bill_)), BillChange::discarded);
    EXPECT_EQ(confirmations_.back().message, bill_.billNumber + u" will be discarded.");
    EXPECT_EQ(requestsTo(u"/pos/bills/" + bill_.id + u"/discard"), QStringList { QStringLiteral("POST {}") });
    EXPECT_EQ(reloaded().status, QStringLiteral("discarded"));

    // Another bill of the table's order, paid in full, frees it.
    ASSERT_TRUE(bill_.order);
    bill_ = runTask(repository_->billOrder(*bill_.order));
    BillDetailController next = controller();
    sheets_->collected
        = BillPaymentResult { QStringLiteral("cash"), toPaise(bill_.balanceDue), 0, std::nullopt };
    runTask(next.collectPayment(bill_));
    const PosBill settled = reloaded();
    ASSERT_TRUE(next.actionsFor(settled).markTableFreeEnabled);
    answers_ = { true };
    EXPECT_EQ(runTask(next.markTableFree(settled)), BillChange::tableFreed);
    EXPECT_EQ(confirmations_.back().title, QStringLiteral("Mark table free?"));
    EXPECT_EQ(requestsTo(u"/pos/tables/" + tableId_ + u"/status"),
        QStringList { QStringLiteral(R"(POST {"status":"free"})") });
}

TEST_F(BillDetailTest, NothingIsAskedOrSentWithoutTheRight)
{
    setUser(test::shellUser(AppRole::waiter, QStringList { QStringLiteral("pos.access") }));
    BillDetailController bills = controller();
    sheets_->collected = BillPaymentResult { QStringLiteral("upi"), 100, 0, std::nullopt };
    sheets_->edited = PosPaymentRequest { QStringLiteral("cash"), 1, std::nullopt };
    answers_ = { true, true, true };
    const PosBillPayment payment { QStringLiteral("p-1"), QStringLiteral("cash"), 1, {} };
    EXPECT_EQ(runTask(bills.collectPayment(bill_)), BillChange::none);
    EXPECT_EQ(runTask(bills.editPayment(bill_, payment)), BillChange::none);
    EXPECT_EQ(runTask(bills.deletePayment(bill_, payment)), BillChange::none);
    EXPECT_EQ(runTask(bills.discard(bill_)), BillChange::none);
    EXPECT_EQ(runTask(bills.markTableFree(bill_)), BillChange::none);
    EXPECT_EQ(sheets_->asked, 0);
    EXPECT_TRUE(confirmations_.isEmpty());
    EXPECT_TRUE(requestsTo(u"/pos/bills/" + bill_.id + u"/settle").isEmpty());
    EXPECT_TRUE(requestsTo(u"/pos/bills/" + bill_.id + u"/discard").isEmpty());
}

TEST_F(BillDetailTest, TheScreenRecordsAPaymentThroughItsSheetAndSaysSo)
{
    auto screen = openScreen(1400);
    EXPECT_TRUE(screen->isWide());
    auto* add = screen->findChild<QPushButton*>(QStringLiteral("addPayment"));
    ASSERT_TRUE(add && add->isEnabled());
    add->click();
    ASSERT_TRUE(waitUntil([&] { return dialogs_->openSheet() != nullptr; }));
    auto* sheet = dialogs_->openSheet()->findChild<BillPaymentSheet*>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->storeField()->text(), QStringLiteral("350.00"));
    sheet->submitButton()->click();
    ASSERT_TRUE(
        waitUntil([&] { return !screen->findChildren<QWidget*>(QStringLiteral("paymentRow")).isEmpty(); }));
    EXPECT_EQ(session_.feedback.messagesOf(FeedbackKind::info),
        std::vector { QStringLiteral("Payment recorded.") });
    EXPECT_EQ(screen->findChild<QPushButton*>(QStringLiteral("addPayment"))->isEnabled(), false);
    EXPECT_NE(screen->findChild<QPushButton*>(QStringLiteral("markTableFree")), nullptr);
    EXPECT_EQ(screen->findChild<QPushButton*>(QStringLiteral("discardBill")), nullptr);
}

TEST_F(BillDetailTest, TwoColumnsFromWideContentAndBackFollowsFrom)
{
    auto narrow = openScreen(900, QStringLiteral("adminOrderDetails"));
    EXPECT_FALSE(narrow->isWide());
    EXPECT_EQ(narrow->page()->effectiveRouteName(), QStringLiteral("adminOrderDetails"));
    narrow->resize(1600, 900);
    EXPECT_TRUE(waitUntil([&] { return narrow->isWide(); }));
    // Opened by its address, there is nothing to go back to: Back goes to the orders.
    narrow->page()->goBack();
    EXPECT_EQ(router_.current().routeName(), QStringLiteral("adminAllOrders"));
}

// The screen in every language at a small and a large window, light and dark.
TEST_F(BillDetailTest, TheScreenFitsInEveryLanguage)
{
    sheets_->collected = BillPaymentResult { QStringLiteral("upi"), 10000, 5050, QStringLiteral("split") };
    runTask(controller().collectPayment(bill_));
    for (const auto brightness : { ThemeBrightness::light, ThemeBrightness::dark }) {
        AppTheme(brightness).apply(*qApp);
        for (const char* code : { "en", "ml", "hi", "ta", "bn" }) {
            shell_.setTexts(AppTranslations(QString::fromLatin1(code)));
            for (const int width : { 900, 1280, 1600 }) {
                const QString name = QStringLiteral("bill_detail_%1_%2_%3")
                                         .arg(brightness == ThemeBrightness::dark ? u"dark" : u"light")
                                         .arg(QString::fromLatin1(code))
                                         .arg(width);
                SCOPED_TRACE(name.toStdString());
                auto screen = openScreen(width);
                EXPECT_EQ(test::layoutFaults(screen.get()), QStringList());
                EXPECT_FALSE(test::saveWidgetPng(screen.get(), name).isEmpty());
            }
        }
    }
}

} // namespace
} // namespace dovrenta
