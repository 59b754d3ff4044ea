/*
 * Runs the settings changes against a sandbox service and compares the requests it received with
 * the JSON the service expects. A test loads data through a provider, calls a settings_saves
 * function, reads the last body sent and then awaits the provider again to see whether the save
 * made it reload. The fixture signs in as admin first, since the saves check the published user's
 * permissions before sending. Tests that go straight to a repository skip that check and show what
 * the service itself does.
 */
#include "core/api/app_api_exception.h"
#include "features/auth/application/auth_controller.h"
#include "features/pos/data/pos_repository.h"
#include "features/settings/application/settings_saves.h"
#include "features/settings/data/dining_layout_repository.h"
#include "features/settings/data/role_permissions.h"
#include "http_session_fixture.h"
#include "response_override.h"
#include "run_task.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace dovrenta {
namespace {

using test::runTask;

// A sandbox account. The mobile number opens the session on the service, while role and slug
// describe the user published to the app, so the three values must belong together.
struct Member {
    const char* mobile;
    AppRole role;
    const char* slug;
};
constexpr Member admin { "9847000002", AppRole::admin, "admin" };
constexpr Member waiter { "9847000005", AppRole::waiter, "waiter" };

// Returns an optional so that the result can be assigned to, and compared with, the optional text
// fields directly.
std::optional<QString> text(const char* value)
{
    return QString::fromUtf8(value);
}

class SettingsSavesTest : public testing::Test {
protected:
    void SetUp() override
    {
        session_.selectTenant(QStringLiteral("DOVR2026"));
        signInAs(admin);
    }

    // Signs in on the sandbox and publishes the user with the role's built-in permissions.
    void signInAs(const Member& member)
    {
        // The session and the published user are separate state: the service judges the first, the
        // local permission check the second. Changing one alone would leave the two sides
        // disagreeing about who is signed in.
        session_.signIn(QString::fromLatin1(member.mobile));
        AppUser user;
        user.id = QString::fromLatin1(member.slug);
        user.mobileNumber = QString::fromLatin1(member.mobile);
        user.role = member.role;
        user.roleSlugs = { QString::fromLatin1(member.slug) };
        session_.container.read(authControllerProvider.notifier()).publishSignedInUser(user);
    }

    // Searches from the newest request backwards. A null Json means that no change was sent to
    // this path or that its body was not JSON.
    Json lastBody(const char* path)
    {
        const auto requests = session_.sandbox.requestsTo(QString::fromLatin1(path));
        // The body of the last change; the reads that follow it carry none.
        for (auto request = requests.crbegin(); request != requests.crend(); ++request) {
            if (request->method != "GET") {
                return request->json().value_or(Json());
            }
        }
        return Json();
    }

    ProviderContainer& container() { return session_.container; }

    test::SessionFixture session_;
};

TEST_F(SettingsSavesTest, StoreSaveSendsTheSevenStoreKeysAndInvoiceSaveAllEleven)
{
    const StoreConfig loaded = runTask(container().future(storeConfigProvider));
    // The save sends the whole set of store keys, so the change starts from the loaded values. A
    // field left unset goes out as null, as the address does below, and would replace what is
    // stored.
    StoreConfigChange change = StoreConfigChange::storeValuesOf(loaded);
    change.storeName = text("Kayal Kitchen");
    change.storeAddress = std::nullopt;
    change.defaultTaxRate = 7.5;
    runTask(settings_saves::saveStoreConfig(container(), change));

    const Json store = lastBody("/store-config");
    // Comparing whole objects also catches a key too many: an invoice key in this body would fail
    // the test, and a cleared address must arrive as null, not be missing.
    EXPECT_EQ(store,
        Json::parse(R"({"store_name":"Kayal Kitchen","store_phone":null,"store_address":null,"gstin":null,
            "default_tax_rate":7.5,"require_table_cleaning":false,"enable_prepared_item_deletion":false})"));

    // Awaiting the same provider again would give back the old name if the save had not made it
    // stale.
    const StoreConfig reloaded = runTask(container().future(storeConfigProvider));
    EXPECT_EQ(reloaded.storeName, text("Kayal Kitchen")) << "the provider loads again after a save";
    EXPECT_EQ(reloaded.invoicePrefix, text("INV")) << "the store save leaves the invoice values alone";

    change = StoreConfigChange::storeValuesOf(reloaded);
    // Setting the invoice part is what turns the change into an invoice save: its four keys join
    // the seven store keys, which makes eleven.
    change.invoice = InvoiceFields { .prefix = text("KK"), .logoUrl = std::nullopt };
    runTask(settings_saves::saveStoreConfig(container(), change));
    const Json invoice = lastBody("/store-config");
    EXPECT_EQ(invoice.size(), 11u);
    EXPECT_EQ(invoice["invoice_prefix"], "KK");
    EXPECT_TRUE(invoice["invoice_logo_url"].is_null());
    EXPECT_EQ(invoice["store_name"], "Kayal Kitchen");
}

TEST_F(SettingsSavesTest, ChangesAreRefusedWithoutTheSettingsPermissionHereAndOnTheService)
{
    signInAs(waiter);
    // Takes the task by value and moves it into runTask. Just AppApiException is caught here, so
    // another kind of exception still fails the test instead of passing as a refusal.
    const auto expectRefused = [](auto task) {
        try {
            runTask(std::move(task));
            ADD_FAILURE() << "the change went through";
        } catch (const AppApiException& refusal) {
            EXPECT_EQ(refusal.code(), app_error_code::forbidden);
        }
    };
    // An empty change is enough, because the refusal has to come before the content matters.
    expectRefused(settings_saves::saveStoreConfig(container(), {}));
    expectRefused(settings_saves::saveDiningArea(container(), { .name = QStringLiteral("Terrace") }));
    expectRefused(settings_saves::resetRolePermissions(container(), QStringLiteral("waiter")));
    EXPECT_TRUE(session_.sandbox.requestsTo(QStringLiteral("/store-config")).isEmpty()) << "nothing was sent";
    EXPECT_EQ(session_.feedback.messagesOf(FeedbackKind::error).size(), 3u) << "each refusal is shown";

    // The service refuses the same change sent past the check (which the
    // service client takes as the end of the session).
    EXPECT_THROW(runTask(container().read(storeConfigRepositoryProvider)->update({})), AppApiException);
    // The one request is the direct repository call; the refused save further up added none.
    EXPECT_EQ(session_.sandbox.requestsTo(QStringLiteral("/store-config")).size(), 1);
    // A new sign-in is needed before reading, since the refusal above ended the session. The fetch
    // goes to the repository, so it shows what the service holds and not a value kept by the
    // provider.
    signInAs(admin);
    EXPECT_EQ(runTask(container().read(storeConfigRepositoryProvider)->fetch()).storeName,
        text("Dovrenta Kitchen, Kochi"))
        << "the refused change wiped nothing";
}

TEST_F(SettingsSavesTest, InvoiceLogoUploadAnswersTheStoredImagesAddress)
{
    // The folder deletes its files when it goes out of scope, so it has to outlive both uploads.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("logo.png"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The eight bytes of the PNG signature are followed by 32 bytes of filler. That is no complete
    // picture, which shows that this upload passes the file on without decoding it.
    file.write(QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(32, 'x'));
    // Closing flushes the buffered bytes to disk before the upload opens the file by its path.
    file.close();

    const std::optional<QString> url = runTask(settings_saves::uploadInvoiceLogo(container(), path));
    ASSERT_TRUE(url);
    EXPECT_TRUE(url->startsWith(session_.sandbox.baseUrl() + QStringLiteral("/store-config/invoice-logo/")))
        << url->toStdString();

    // An answer without an address names none and keeps nothing.
    session_.sandbox.service().setOverride(QStringLiteral("/api/v1/store-config/invoice-logo"),
        sandbox::ResponseOverride::answer(sandbox::successReply(Json::object())));
    // The overridden reply is a success with an empty object, so the result is an empty optional
    // and not an exception.
    EXPECT_EQ(runTask(settings_saves::uploadInvoiceLogo(container(), path)), std::nullopt);
}

TEST_F(SettingsSavesTest, AreasAndTablesAreSentWithTheirOrderOnlyWhenEditedAndRefreshTheLayout)
{
    const QList<DiningArea> before = runTask(container().future(diningAreasProvider));
    ASSERT_FALSE(before.isEmpty());
    // Loads the bootstrap once beforehand. Without that, the request counted later could be a
    // first load and would prove nothing about the save.
    runTask(container().future(posBootstrapProvider));
    const int bootstrapsBefore = session_.sandbox.requestsTo(QStringLiteral("/pos/bootstrap")).size();

    // Without an id the area is created, and without a sort order the body has no sort_order key.
    // The edit below gives both and becomes a PATCH to the area's own path.
    runTask(settings_saves::saveDiningArea(
        container(), { .name = QStringLiteral("Terrace"), .floor = text("1C") }));
    EXPECT_EQ(
        lastBody("/pos/dining-areas"), Json::parse(R"({"name":"Terrace","floor":"1C","is_active":true})"));

    const QList<DiningArea> after = runTask(container().future(diningAreasProvider));
    ASSERT_EQ(after.size(), before.size() + 1) << "the list loads again";
    runTask(container().future(posBootstrapProvider));
    EXPECT_EQ(session_.sandbox.requestsTo(QStringLiteral("/pos/bootstrap")).size(), bootstrapsBefore + 1)
        << "the POS loads its layout again";

    // This refers into the list "after", which must stay alive while terrace is used. The new area
    // is expected at the end of the list.
    const DiningArea& terrace = after.last();
    // A floor of nullopt is sent as an explicit null, which clears the "1C" stored at creation.
    runTask(settings_saves::saveDiningArea(container(),
        { .id = terrace.id,
            .name = terrace.name,
            .floor = std::nullopt,
            .isActive = false,
            .sortOrder = terrace.sortOrder }));
    const auto edits = session_.sandbox.requestsTo(u"/pos/dining-areas/" + terrace.id);
    ASSERT_EQ(edits.size(), 1);
    EXPECT_EQ(edits[0].method, "PATCH");
    EXPECT_EQ(edits[0].json(),
        Json({ { "name", "Terrace" }, { "floor", nullptr }, { "is_active", false },
            { "sort_order", terrace.sortOrder } }));

    runTask(settings_saves::saveDiningTable(
        container(), { .diningAreaId = terrace.id, .name = QStringLiteral("T9"), .seatCount = 6 }));
    EXPECT_EQ(lastBody("/pos/dining-tables"),
        Json({ { "dining_area_id", terrace.id.toStdString() }, { "name", "T9" }, { "seat_count", 6 },
            { "is_active", true } }));
    // The area was switched off by the edit above, and the list still returns it together with its
    // new table.
    const QList<DiningArea> withTable = runTask(container().future(diningAreasProvider));
    ASSERT_EQ(withTable.last().tables.size(), 1);
    EXPECT_EQ(withTable.last().tables[0].seatCount, 6);
}

TEST_F(SettingsSavesTest, AreaListIsReadFromNestedDataAndSkipsWhatIsNoArea)
{
    // The list sits one level deeper than usual, under a "data" key inside the reply's own data.
    // Of the three entries the number 7 is dropped. The entry without a name becomes "Area", and
    // its blank floor becomes none.
    session_.sandbox.service().setOverride(QStringLiteral("/api/v1/pos/dining-areas"),
        sandbox::ResponseOverride::answer(sandbox::successReply(
            Json::parse(R"({"data":[{"id":"a1","name":"Hall"},7,{"id":"a2","floor":" "}]})"))));
    const QList<DiningArea> areas = runTask(container().read(diningLayoutRepositoryProvider)->fetchAreas());
    ASSERT_EQ(areas.size(), 2);
    EXPECT_EQ(areas[1].name, QStringLiteral("Area"));
    EXPECT_EQ(areas[1].floor, std::nullopt);
}

TEST_F(SettingsSavesTest, SwitchingAPermissionSetsAnOverrideAndResetRemovesIt)
{
    // Awaits the provider on each call, so an assertion after a save sees the reloaded payload.
    // The role is returned as a copy, because the payload ends with the call.
    const auto role = [this](const QString& slug) {
        const RolePermissionsPayload payload = runTask(container().future(rolePermissionsProvider));
        for (const RoleDefinition& role : payload.roles) {
            if (role.slug == slug) {
                return role;
            }
        }
        throw std::runtime_error("no such role");
    };
    const QString manager = QStringLiteral("manager");
    const QString key = QStringLiteral("reports.view");
    // Both must hold first: manager is allowed by default and no override is in the way. Otherwise
    // the denial below could have another cause.
    ASSERT_TRUE(role(manager).defaultAllows(key));
    ASSERT_TRUE(role(manager).effectiveAllows(key));

    runTask(settings_saves::setRolePermission(container(), manager, key, false));
    // The body names just the switched key, so other overrides of the role are not part of the
    // request.
    EXPECT_EQ(
        lastBody("/roles/manager/permissions"), Json::parse(R"({"permissions":{"reports.view":false}})"));
    EXPECT_FALSE(role(manager).effectiveAllows(key)) << "the payload loads again";
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(role(manager).overrideFor(key), (PermissionOverride { key, false }));

    runTask(settings_saves::resetRolePermissions(container(), manager));
    // With the overrides gone, the default decides again and the permission is back without having
    // been granted anew.
    EXPECT_TRUE(role(manager).customPermissions.isEmpty());
    EXPECT_TRUE(role(manager).effectiveAllows(key));

    // A blank description is left out of the body, unlike the store fields, which go out as null.
    // The name "Night Shift" comes back under the slug night_shift.
    runTask(settings_saves::createRole(container(), QStringLiteral("Night Shift"), text("  ")));
    EXPECT_EQ(lastBody("/roles"), Json::parse(R"({"name":"Night Shift","is_active":true})"));
    EXPECT_FALSE(role(QStringLiteral("night_shift")).isSystem);
}

// A dining area, a table or a role whose connection closes after the service
// made it, before the answer came: the transport sends it again under its own
// key, and the service makes it once.
TEST_F(SettingsSavesTest, ARecordSentAgainAfterItsConnectionClosedIsMadeOnce)
{
    // Reads through the repository, so each count below reflects what the service holds at that
    // moment and not a cached list.
    const auto areas
        = [this] { return runTask(container().read(diningLayoutRepositoryProvider)->fetchAreas()); };
    const QString firstArea = areas().at(0).id;
    // Counts over the areas together, so a second copy would be found even if it had landed in
    // another area.
    const auto tablesNamed = [&areas](const QString& name) {
        qsizetype found = 0;
        for (const DiningArea& area : areas()) {
            found += std::count_if(area.tables.cbegin(), area.tables.cend(),
                [&name](const DiningTable& table) { return table.name == name; });
        }
        return found;
    };
    const auto count = [](qsizetype made) { return u"made %1"_qs.arg(made); };
    // Each row gives a label, the method and path to watch, the action that sends the record and a
    // function that counts the result. The functions capture the local helpers by reference and
    // must run while these are in scope.
    const std::vector<test::SandboxFixture::Write> records {
        { "a dining area", "POST", [] { return u"/pos/dining-areas"_qs; },
            [&] { runTask(settings_saves::saveDiningArea(container(), { .name = u"Rooftop"_qs })); },
            [&] {
                const QList<DiningArea> listed = areas();
                return count(std::count_if(listed.cbegin(), listed.cend(),
                    [](const DiningArea& area) { return area.name == u"Rooftop"; }));
            } },
        { "a dining table", "POST", [] { return u"/pos/dining-tables"_qs; },
            [&] {
                runTask(settings_saves::saveDiningTable(
                    container(), { .diningAreaId = firstArea, .name = u"R9"_qs, .seatCount = 2 }));
            },
            [&] { return count(tablesNamed(u"R9"_qs)); } },
        { "a role", "POST", [] { return u"/roles"_qs; },
            [&] { runTask(settings_saves::createRole(container(), u"Night Shift"_qs, std::nullopt)); },
            [&] {
                const QList<RoleDefinition> roles
                    = runTask(container().read(rolePermissionsRepositoryProvider)->fetch()).roles;
                return count(std::count_if(roles.cbegin(), roles.cend(),
                    [](const RoleDefinition& role) { return role.name == u"Night Shift"; }));
            } },
    };
    // A record made twice would read "made 2" here, and the label shows which of the three it was.
    EXPECT_EQ(session_.sandbox.sendLosingTheAnswerOnce(records),
        (QStringList { u"a dining area: sent again under its key, made 1"_qs,
            u"a dining table: sent again under its key, made 1"_qs,
            u"a role: sent again under its key, made 1"_qs }));
}

TEST_F(SettingsSavesTest, ARoleSlugEntersThePathAsOneSegment)
{
    const auto repository = container().read(rolePermissionsRepositoryProvider);
    EXPECT_THROW(
        runTask(repository->resetRolePermissions(QStringLiteral("../store-config?x=1"))), AppApiException);
    const auto requests = session_.sandbox.service().requestLog().entries();
    ASSERT_FALSE(requests.isEmpty());
    // The logged path is the decoded one. Had the slug been put into the address as it stands,
    // "?x=1" would have begun a query and ".." would have stepped out of /roles, so the reset
    // route would not have seen it.
    EXPECT_EQ(requests.last().path, QStringLiteral("/api/v1/roles/../store-config?x=1/permissions/reset"))
        << "the slug reached the reset route as one segment";
}

} // namespace
} // namespace dovrenta
