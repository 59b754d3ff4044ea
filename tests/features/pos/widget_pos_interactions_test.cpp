// Each interaction of the POS through WidgetPosInteractions, over the theme's
// real sheets and against the sandbox, answered as a cashier answers them. The
// sanitizer build runs these: a value the coroutines of the interactions lose
// or destroy twice on the way back fails there.
#include "features/catalogue/data/catalogue_repository.h"
#include "features/payments/presentation/payment_collection_sheet.h"
#include "features/payments/presentation/widget_payment_sheets.h"
#include "features/pos/data/pos_draft_repository.h"
#include "features/pos/presentation/widget_pos_interactions.h"
#include "run_task.h"
#include "shared/router/app_router.h"
#include "shared/widgets/picker_list.h"
#include "support/sheet_window_test.h"
#include "sync_fixture.h"

#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

CatalogItem dish(const char* id, const char* name, QList<CatalogItemPortion> portions = {})
{
    CatalogItem made;
    made.id = QString::fromLatin1(id);
    made.name = QString::fromLatin1(name);
    made.price = 120;
    made.isAvailable = true;
    made.portions = std::move(portions);
    return made;
}

const CatalogItem thali = dish("thali", "Kerala Thali",
    { { .id = u"mini"_qs, .name = u"Mini"_qs, .price = 150 },
        { .id = u"full"_qs, .name = u"Full"_qs, .price = 240 } });

QList<CatalogSection> menu()
{
    CatalogSection meals;
    meals.category.id = u"meals"_qs;
    meals.category.name = u"Meals"_qs;
    meals.items = { thali, dish("chai", "Masala Chai") };
    return { meals };
}

// An area holding one free table.
DiningArea area(const QString& id, const QString& name, const QString& tableId, int seats)
{
    DiningArea made { .id = id, .name = name };
    made.tables = { { .id = tableId,
        .diningAreaId = id,
        .name = tableId.toUpper(),
        .seatCount = seats,
        .operationalState = u"available"_qs } };
    return made;
}

QList<DiningArea> floorPlan()
{
    return { area(u"garden"_qs, u"Garden"_qs, u"g1"_qs, 4), area(u"hall"_qs, u"Hall"_qs, u"h1"_qs, 2) };
}

class WidgetPosInteractionsTest : public test::SheetWindowTest {
protected:
    void SetUp() override
    {
        f.signIn(u"9847000002"_qs);
        records().customers
            = Json::array({ { { "id", "c1" }, { "name", "Zara Menon" }, { "mobile_number", "9847011111" } },
                { { "id", "c2" }, { "name", "Anu Thomas" }, { "mobile_number", "9847022222" },
                    { "locations",
                        Json::array({ { { "id", "l1" }, { "customer_id", "c2" },
                            { "address", "1 Beach Road, Fort Kochi" } } }) } } });
    }

    sandbox::TenantRecords& records()
    {
        return f.session.sandbox.service().records().of(
            f.session.sandbox.service().store().tenants().front());
    }
    template <typename T> T* child(const char* name) const
    {
        return sheet()->findChild<T*>(QLatin1String(name));
    }
    PickerList* rows() const { return sheet()->findChild<PickerList*>(); }
    // Puts the keyboard on the open list, moves down `steps` rows and presses Enter.
    void pickRow(int steps) const
    {
        rows()->setFocus();
        for (int step = 0; step < steps; ++step) {
            QTest::keyClick(rows(), Qt::Key_Down);
        }
        QTest::keyClick(rows(), Qt::Key_Return);
    }

    test::SyncFixture f { { catalogueSectionsProvider.overrideWithValue(menu()) } };
    AppRouter router { [](const RouteLocation&) { return std::optional<QString>(); }, u"/admin/pos"_qs };
    WidgetPosInteractions interactions { f.session.container, router, &window,
        std::make_shared<WidgetPaymentSheets>(f.session.container, &window) };
};

TEST_F(WidgetPosInteractionsTest, TheCustomerPickerHandsBackTheCustomerPickedWithAllItsDetails)
{
    auto picking = interactions.pickCustomer(u"c1"_qs);
    ASSERT_TRUE(test::waitUntil([&] { return sheet() && rows()->rows().size() == 2; }));
    pickRow(0); // sorted by name: Anu Thomas first
    const PosCustomerChoice choice = test::runTask(std::move(picking));
    ASSERT_TRUE(choice.customer);
    // A copy of each text, as the POS state takes it, and the choice read again after.
    const Customer kept = *choice.customer;
    EXPECT_EQ(kept.id, u"c2"_qs);
    EXPECT_EQ(kept.name, u"Anu Thomas"_qs);
    EXPECT_EQ(kept.mobileNumber, u"9847022222"_qs);
    ASSERT_EQ(kept.locations.size(), 1);
    EXPECT_EQ(kept.locations[0].address, u"1 Beach Road, Fort Kochi"_qs);
    EXPECT_EQ(choice.customer->name, kept.name);
}

TEST_F(WidgetPosInteractionsTest, ACustomerAddedFromThePickerOrAloneIsTheOneTheServiceSaved)
{
    const std::function<QCoro::Task<std::optional<Customer>>()> ways[] {
        [this]() -> QCoro::Task<std::optional<Customer>> {
            auto picking = interactions.pickCustomer(std::nullopt);
            child<QPushButton>("customerPickerAdd")->click();
            const PosCustomerChoice choice = co_await std::move(picking);
            co_return choice.customer;
        },
        [this] { return interactions.addCustomer(); },
    };
    const char* names[] { "Meera Pillai", "Ravi Nair" };
    for (std::size_t way = 0; way < std::size(ways); ++way) {
        SCOPED_TRACE(names[way]);
        auto adding = ways[way]();
        ASSERT_TRUE(test::waitUntil([&] { return sheet() && child<QLineEdit>("newCustomerName"); }));
        child<QLineEdit>("newCustomerName")->setText(QString::fromLatin1(names[way]));
        child<QLineEdit>("newCustomerMobile")->setText(QStringLiteral("984703330%1").arg(way));
        child<QPushButton>("newCustomerAdd")->click();
        const std::optional<Customer> added = test::runTask(std::move(adding));
        ASSERT_TRUE(added);
        EXPECT_EQ(added->name, QString::fromLatin1(names[way]));
        const Json& saved = records().customers.back();
        EXPECT_EQ(added->id, json::readText(saved, "id"));
        EXPECT_EQ(json::readText(saved, "name"), QString::fromLatin1(names[way]));
    }
}

TEST_F(WidgetPosInteractionsTest, TheAreaAndTablePickersHandBackWhatWasPicked)
{
    auto pickingArea = interactions.pickArea({ .areas = floorPlan(), .selectedAreaId = u"garden"_qs });
    pickRow(1);
    const std::optional<DiningArea> area = test::runTask(std::move(pickingArea));
    ASSERT_TRUE(area);
    EXPECT_EQ(area->id, u"hall"_qs);
    EXPECT_EQ(area->tables.value(0).name, u"H1"_qs);

    auto pickingTable = interactions.pickTable(
        { .areas = floorPlan(), .initialAreaId = u"hall"_qs, .lockSessionId = u"pos-1"_qs });
    pickRow(0);
    const PosTableChoice table = test::runTask(std::move(pickingTable));
    ASSERT_TRUE(table.table);
    EXPECT_EQ(table.table->id, u"h1"_qs);
    EXPECT_EQ(table.table->name, u"H1"_qs);
    EXPECT_FALSE(table.changeArea);
}

TEST_F(WidgetPosInteractionsTest, TheItemAndPortionPickersHandBackTheItemAndItsPortion)
{
    auto pickingItem = interactions.pickItem();
    ASSERT_EQ(rows()->rows().size(), 2);
    pickRow(0);
    ASSERT_TRUE(sheet()) << "two portions lead to the portion step";
    pickRow(1);
    const std::optional<PosCatalogueSelection> item = test::runTask(std::move(pickingItem));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->item.name, u"Kerala Thali"_qs);
    EXPECT_EQ(item->portion.id, u"full"_qs);
    EXPECT_EQ(item->portion.name, u"Full"_qs);

    auto pickingPortion = interactions.pickPortion(thali, u"full"_qs);
    pickRow(0);
    EXPECT_EQ(test::runTask(std::move(pickingPortion)), u"mini"_qs);
}

TEST_F(WidgetPosInteractionsTest, TheDraftsPickerHandsBackTheDraftPicked)
{
    const QDateTime now = Clock::current().now().toLocalTime();
    test::runTask(
        f.session.container.read(posDraftRepositoryProvider)
            ->upsertDraft({ .id = u"d-1"_qs,
                .label = u"Corner booth"_qs,
                .orderType = PosOrderType::takeaway,
                .items = { PosCartItem { .name = u"Masala Chai"_qs, .unitPrice = 30, .quantity = 2 } },
                .createdAt = now,
                .updatedAt = now }));
    auto picking = interactions.pickDraft();
    QListView* cards = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        cards = sheet() ? child<QListView>("posDraftsList") : nullptr;
        return cards && cards->model()->rowCount() == 1;
    }));
    cards->setFocus();
    cards->setCurrentIndex(cards->model()->index(0, 0));
    QTest::keyClick(cards, Qt::Key_Return);
    const std::optional<PosDraft> draft = test::runTask(std::move(picking));
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->label, u"Corner booth"_qs);
    ASSERT_EQ(draft->items.size(), 1);
    EXPECT_EQ(draft->items[0].name, u"Masala Chai"_qs);
}

TEST_F(WidgetPosInteractionsTest, ThePaymentSheetHandsBackTheSplitCollected)
{
    DeliveryOrder order;
    order.id = u"o-7"_qs;
    order.orderNumber = u"B-7"_qs;
    order.orderAmount = 350;
    auto collecting = interactions.collectPayment(
        order, { u"cafe@bank"_qs, u"Cafe Arun"_qs, u"arun@bank"_qs, u"Arun"_qs });
    auto* collection = sheet() ? sheet()->findChild<PaymentCollectionSheet*>() : nullptr;
    ASSERT_TRUE(collection);
    collection->storeField()->setText(u"300"_qs);
    collection->personalField()->setText(u"50"_qs);
    collection->submitButton()->click();
    const std::optional<PaymentCollectionResult> collected = test::runTask(std::move(collecting));
    ASSERT_TRUE(collected);
    EXPECT_EQ(collected->storePaise, 30000);
    EXPECT_EQ(collected->personalPaise, 5000);
}

} // namespace
} // namespace dovrenta
