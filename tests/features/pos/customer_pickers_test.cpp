// The customer picker and the new-customer sheet against the sandbox.
#include "features/customers/data/customers_repository.h"
#include "features/pos/presentation/customer_picker_sheets.h"
#include "run_task.h"
#include "shared/widgets/modal_bottom_sheet.h"
#include "shared/widgets/search_picker_sheet.h"
#include "sync_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

class CustomerPickersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        f.signIn(QStringLiteral("9847000002"));
        records().customers = Json::array({ { { "id", "c1" }, { "name", "Zara" },
                                                { "mobile_number", "9847011111" }, { "is_active", false } },
            { { "id", "c2" }, { "name", "anu" }, { "mobile_number", "9847022222" },
                { "locations",
                    Json::array({ { { "id", "l1" }, { "customer_id", "c2" }, { "address", "1 Beach Rd" } },
                        { { "id", "l2" }, { "customer_id", "c2" }, { "address", "2 MG Rd" } } }) } } });
        window.resize(1280, 800);
        window.show();
        QApplication::setActiveWindow(&window);
    }

    sandbox::TenantRecords& records()
    {
        return f.session.sandbox.service().records().of(
            f.session.sandbox.service().store().tenants().front());
    }
    ModalBottomSheet* sheet() const
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window.findChild<ModalBottomSheet*>();
    }
    template <typename T> T* child(const char* name) const
    {
        return sheet()->findChild<T*>(QLatin1String(name));
    }
    QList<PickerRow> rows() const { return sheet()->findChild<PickerList*>()->rows(); }

    test::SyncFixture f;
    QWidget window;
};

TEST_F(CustomerPickersTest, ThePickerListsTheRefreshedCustomersSearchesAndHandsBackTheChosenOne)
{
    auto picking = CustomerPickerSheet::pick(f.session.container, &window, u"c2"_qs);
    ASSERT_TRUE(test::waitUntil([&] { return rows().size() == 2; })) << "the background refresh lands";
    EXPECT_EQ(rows()[0].title, u"Zara"_qs) << "by name as stored, inactive customers too";
    EXPECT_EQ(rows()[1].subtitle, u"9847022222\n1 Beach Rd"_qs) << "no default: the first location";
    EXPECT_TRUE(rows()[1].marked);
    child<QLineEdit>("pickerSearch")->setText(u"  "_qs);
    EXPECT_EQ(rows().size(), 2);
    child<QLineEdit>("pickerSearch")->setText(u" 022"_qs);
    ASSERT_TRUE(test::waitUntil([&] { return rows().size() == 1; }));
    auto* list = sheet()->findChild<PickerList*>();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
    const std::optional<Customer> chosen = test::runTask(std::move(picking));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->id, u"c2"_qs);
    EXPECT_EQ(chosen->locations.size(), 2);
}

TEST_F(CustomerPickersTest, AddOpensTheFormWhichChecksNameThenNumberAndSavesTheCustomer)
{
    auto picking = CustomerPickerSheet::pick(f.session.container, &window, std::nullopt);
    child<QPushButton>("customerPickerAdd")->click();
    ASSERT_TRUE(test::waitUntil([&] { return sheet() && child<QLineEdit>("newCustomerName"); }));
    const auto error = [&] { return child<QLabel>("newCustomerError")->text(); };
    struct Case {
        QString name;
        QString mobile;
        QString error;
    };
    const Case refused[] {
        { u"  "_qs, u"1"_qs, u"Customer name is required."_qs },
        { u"A"_qs, u"1"_qs, u"Customer name must be at least 2 characters."_qs },
        { u"Anu"_qs, u"98470"_qs, u"Enter a valid mobile number."_qs },
        { u"Anu"_qs, u"0000000000"_qs, u"Enter a valid mobile number."_qs },
        { u"Anu"_qs, u"9847000000000000"_qs, u"Enter a valid mobile number."_qs },
    };
    for (const Case& c : refused) {
        child<QLineEdit>("newCustomerName")->setText(c.name);
        child<QLineEdit>("newCustomerMobile")->setText(c.mobile);
        child<QPushButton>("newCustomerAdd")->click();
        EXPECT_EQ(error(), c.error);
    }
    EXPECT_EQ(records().customers.size(), 2u) << "nothing was sent";
    child<QLineEdit>("newCustomerMobile")->setText(u" +91 98470-00011 "_qs);
    child<QPushButton>("newCustomerAdd")->click();
    const std::optional<Customer> added = test::runTask(std::move(picking));
    ASSERT_TRUE(added);
    EXPECT_EQ(added->mobileNumber, u"+91 98470-00011"_qs);
    ASSERT_EQ(records().customers.size(), 3u);
    EXPECT_EQ(added->id, json::readText(records().customers[2], "id"));
}

} // namespace
} // namespace dovrenta
