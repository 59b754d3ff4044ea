/*
 * Runs table-driven checks on the functions that turn POS data into what a screen shows: failure
 * text, permission flags and the combined screen view. The tests share no state: small helpers
 * build fresh users, tables, locks and locations, and the cases pair such inputs with the expected
 * result. For the screen view, a PosState holds the current choices, while a second argument
 * carries the loaded data, of which a case fills in just the parts it needs. A failing expectation
 * in the loops prints its case, so a new row needs a recognisable name or input.
 */
#include "features/pos/application/pos_controller.h"
#include "features/pos/application/pos_failure_text.h"
#include "features/pos/application/pos_screen_view.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

// A prefix runs up to the first "):" and is dropped together with the spaces after it, while
// trailing spaces stay: "AppApiException(500):    spaced out  " gives "spaced out  ". Without that
// separator the text is kept whole, as in "AppApiException(500) no separator".
TEST(PosFailureTextTest, ServiceFailuresShowTheirMessageAndBlankOrUnreadableOnesAFixedText)
{
    // Expected wherever the failure contains "unexpected response" in lower case, with or without
    // a service prefix. The match is case-sensitive: "Unexpected Response" comes back unchanged in
    // the last row.
    const PosText unreadable { QStringLiteral("pos.error.unexpected_response"),
        QStringLiteral(
            "The POS service returned data this app could not read. Please refresh after the backend "
            "is updated."),
        {} };
    // Stands in when no visible text is left, whether the input was blank from the start or became
    // so once its prefix was removed.
    const PosText unavailable { QStringLiteral("pos.error.unavailable"),
        QStringLiteral("The POS service is temporarily unavailable. Please try again."), {} };
    const auto kept = [](const char* text) { return PosText { QString(), QString::fromUtf8(text), {} }; };
    const struct {
        const char* failure;
        PosText shown;
    } cases[] = {
        { "AppApiException(900): We received an unexpected response. Please try again later.", unreadable },
        { "AppApiException(422): Table is locked", kept("Table is locked") },
        { "AppApiException(500):    spaced out  ", kept("spaced out  ") },
        { "AppApiException(500): ", unavailable },
        { "AppApiException(500):", unavailable },
        { "", unavailable },
        { "   ", unavailable },
        // Only the first "):" ends the prefix.
        { "AppApiException(409): busy (x): later", kept("busy (x): later") },
        // Not a service failure: shown whole, unless it names an unexpected response.
        { "FormatError: expected an object", kept("FormatError: expected an object") },
        { "Parser: unexpected response body", unreadable },
        { "AppApiException(500) no separator", kept("AppApiException(500) no separator") },
        { "Unexpected Response", kept("Unexpected Response") },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(friendlyPosError(QString::fromUtf8(c.failure)), c.shown) << c.failure;
    }
}

// Builds a user whose permissions are exactly those given.
AppUser userWith(QStringList permissions)
{
    AppUser user;
    user.permissions = std::move(permissions);
    // Marks the list as present even when it is empty, so userWith({}) stands for a member granted
    // nothing, a different case from having no user at all.
    user.hasPermissionList = true;
    return user;
}

// Flags a row leaves out keep their defaults, and whole values are compared, so a permission that
// switches on one flag too many fails as well. For example, tables.change_status grants both
// cleaning and freeing, while tables.mark_cleaning and tables.mark_free grant one each.
TEST(PosPermissionsTest, EachFlagFollowsItsPermissions)
{
    const struct {
        std::optional<AppUser> user;
        PosPermissions expected;
    } cases[] = {
        { std::nullopt, {} },
        { userWith({}), {} },
        { userWith({ QStringLiteral("pos.create_bill") }), { .createBills = true } },
        { userWith({ QStringLiteral("pos.discard_bill") }), { .discardBills = true } },
        { userWith({ QStringLiteral("pos.settle_bill") }), { .settleBills = true } },
        { userWith({ QStringLiteral("tables.change_status") }),
            { .markTableForCleaning = true, .freeTable = true } },
        { userWith({ QStringLiteral("tables.mark_cleaning") }), { .markTableForCleaning = true } },
        { userWith({ QStringLiteral("tables.mark_free") }), { .freeTable = true } },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PosPermissions::of(c.user), c.expected)
            << (c.user ? c.user->permissions.join(u',').toStdString() : "nobody");
    }
}

DiningTable table(const char* id)
{
    DiningTable made;
    made.id = QString::fromLatin1(id);
    return made;
}

PosTableLock lock(const char* tableId, const char* session)
{
    PosTableLock made;
    made.diningTableId = QString::fromLatin1(tableId);
    made.sessionId = QString::fromLatin1(session);
    made.lockedByName = QStringLiteral("Anil");
    return made;
}

// The state belongs to session "mine", so a lock made with any other session counts as someone
// else's. Ownership and the pending flag are set apart from the held locks, which lets a case own
// t1 while no lock for it is listed.
PosTableLockState locks(
    QList<PosTableLock> held, std::optional<QString> owned = std::nullopt, bool pending = false)
{
    PosTableLockState state;
    state.sessionId = QStringLiteral("mine");
    for (const PosTableLock& each : held) {
        state.locks.insert(each.diningTableId, each);
    }
    state.ownedTableId = std::move(owned);
    state.isSyncPending = pending;
    return state;
}

// A foreign lock blocks entry only for eat-in orders. A pending sync shows only when the owned
// table is the one on screen: owning t2 unconfirmed leaves t1 unaffected. It does not block entry,
// whereas a bill under review does so without any lock.
TEST(PosScreenViewTest, TheTableLockDecidesWhatIsLockedAndPending)
{
    const struct {
        const char* name;
        std::optional<PosOrderType> mode;
        bool underReview;
        PosTableLockState lockState;
        bool lockedByOther;
        bool syncPending;
        bool entryLocked;
    } cases[] = {
        { "free table", PosOrderType::eatIn, false, locks({}), false, false, false },
        { "held elsewhere", PosOrderType::eatIn, false, locks({ lock("t1", "other") }), true, false, true },
        { "held elsewhere, not eat-in", PosOrderType::takeaway, false, locks({ lock("t1", "other") }), false,
            false, false },
        { "held here", PosOrderType::eatIn, false, locks({ lock("t1", "mine") }, QStringLiteral("t1")), false,
            false, false },
        { "held here, unconfirmed", PosOrderType::eatIn, false, locks({}, QStringLiteral("t1"), true), false,
            true, false },
        { "another table unconfirmed", PosOrderType::eatIn, false, locks({}, QStringLiteral("t2"), true),
            false, false, false },
        { "bill under review", PosOrderType::eatIn, true, locks({}), false, false, true },
    };
    for (const auto& c : cases) {
        PosState state;
        state.orderType = c.mode;
        // The table is set in the takeaway row too, so there the order type alone accounts for the
        // lock being ignored.
        state.table = table("t1");
        if (c.underReview) {
            // An empty bill is enough, because its presence is what locks entry.
            state.readonlyBill = PosBill {};
        }
        const PosScreenView view = buildPosScreenView(state, { .lockState = c.lockState });
        EXPECT_EQ(view.lockedByOther, c.lockedByOther) << c.name;
        EXPECT_EQ(view.lockSyncPending, c.syncPending) << c.name;
        EXPECT_EQ(view.entryLocked, c.entryLocked) << c.name;
        // The lock record is passed on whatever the order type: the takeaway row still expects the
        // lock of "other" here, although lockedByOther is false.
        EXPECT_EQ(view.tableLock, c.lockState.lockFor(QStringLiteral("t1"))) << c.name;
    }
}

CustomerLocation location(const char* id, const char* label)
{
    return CustomerLocation {
        .id = QString::fromLatin1(id), .customerId = QStringLiteral("c1"), .label = QString::fromLatin1(label)
    };
}

// Loaded copies replace the chosen ones by id, so l1 changes from "Home (as chosen)" to "Home". A
// choice missing from the loaded data keeps its own copy, as l9 stays "Gone".
TEST(PosScreenViewTest, TheSelectedCustomerAndLocationAreShownInTheirCurrentCopies)
{
    // Carries its own location, which is the list shown while no locations have been loaded.
    const Customer chosen { .id = QStringLiteral("c1"),
        .name = QStringLiteral("Old name"),
        .locations = { location("l1", "Home (as chosen)") } };
    const Customer current { .id = QStringLiteral("c1"), .name = QStringLiteral("New name") };
    // Comes before the current copy in the "loaded copies" row, so taking the first customer
    // instead of matching the id would show "Other".
    const Customer other { .id = QStringLiteral("c2"), .name = QStringLiteral("Other") };
    const QList<CustomerLocation> stored { location("l1", "Home"), location("l2", "Office") };
    const struct {
        const char* name;
        std::optional<QList<Customer>> customers;
        std::optional<QList<CustomerLocation>> locations;
        std::optional<CustomerLocation> selectedLocation;
        QString shownName;
        QStringList shownLocations;
        std::optional<QString> shownLocation;
    } cases[] = {
        { "nothing loaded", std::nullopt, std::nullopt, location("l1", "Home (as chosen)"),
            QStringLiteral("Old name"), { QStringLiteral("Home (as chosen)") },
            QStringLiteral("Home (as chosen)") },
        { "loaded copies", QList { other, current }, stored, location("l1", "Home (as chosen)"),
            QStringLiteral("New name"), { QStringLiteral("Home"), QStringLiteral("Office") },
            QStringLiteral("Home") },
        { "customer not in the list", QList { other }, stored, location("l9", "Gone"),
            QStringLiteral("Old name"), { QStringLiteral("Home"), QStringLiteral("Office") },
            QStringLiteral("Gone") },
        { "no saved location", QList { current }, stored, std::nullopt, QStringLiteral("New name"),
            { QStringLiteral("Home"), QStringLiteral("Office") }, std::nullopt },
    };
    for (const auto& c : cases) {
        PosState state;
        state.customer = chosen;
        state.savedLocation = c.selectedLocation;
        const PosScreenView view
            = buildPosScreenView(state, { .customers = c.customers, .customerLocations = c.locations });
        // Must stop the test on failure, since the next line dereferences the customer.
        ASSERT_TRUE(view.customer) << c.name;
        EXPECT_EQ(view.customer->name, c.shownName) << c.name;
        QStringList labels;
        for (const CustomerLocation& each : view.customerLocations) {
            labels.append(each.label);
        }
        EXPECT_EQ(labels, c.shownLocations) << c.name;
        // Compares optionals, so with no saved location the view must have none either, rather
        // than falling back to the first in the list.
        EXPECT_EQ(
            view.savedLocation ? std::optional(view.savedLocation->label) : std::nullopt, c.shownLocation)
            << c.name;
    }
}

// One location is loaded here, yet the view lists none, because locations are shown only along
// with a chosen customer.
TEST(PosScreenViewTest, WithoutACustomerThereIsNoCustomerNorLocationsAndLoadedDataIsPassedOn)
{
    StoreConfig config;
    config.requireTableCleaning = true;
    CatalogItem tea;
    tea.id = QStringLiteral("i1");
    tea.name = QStringLiteral("Tea");
    tea.isAvailable = true;
    CatalogSection section;
    section.category.isActive = true;
    section.items = { tea };
    PrintPreference print;
    print.size = ReceiptPrintSize::mm58;
    const PosScreenView loaded = buildPosScreenView(PosState {},
        { .storeConfig = config,
            .billPrint = print,
            .user = userWith({ QStringLiteral("pos.settle_bill") }),
            .catalogue = QList { section },
            .customers = QList<Customer> {},
            .customerLocations = QList { location("l1", "Home") } });
    EXPECT_FALSE(loaded.customer);
    EXPECT_TRUE(loaded.customerLocations.isEmpty());
    EXPECT_TRUE(loaded.requireTableCleaning);
    EXPECT_EQ(loaded.billPrintSize, ReceiptPrintSize::mm58);
    // Guards the front() call below, which is not allowed on an empty list.
    ASSERT_EQ(loaded.catalogueItems.size(), 1);
    EXPECT_EQ(loaded.catalogueItems.front().name, QStringLiteral("Tea"));
    EXPECT_TRUE(loaded.permissions.settleBills);

    // With nothing loaded the view is still built: cleaning is not required, no permission is
    // granted, and the print size stays unset instead of taking some default size.
    const PosScreenView missing = buildPosScreenView(PosState {}, {});
    EXPECT_FALSE(missing.requireTableCleaning);
    EXPECT_FALSE(missing.billPrintSize);
    EXPECT_TRUE(missing.catalogueItems.isEmpty());
    EXPECT_EQ(missing.permissions, PosPermissions {});
}

} // namespace
} // namespace dovrenta
