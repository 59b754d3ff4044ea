#include "profile_routes.h"

#include "session_routes.h"
#include "staff_routes.h"

#include <QHash>
#include <QRegularExpression>

#include <memory>
#include <variant>

namespace dovrenta::sandbox {

namespace {

// A UPI account; the store accounts are kept by tenant id.
struct UpiAccount {
    std::optional<QString> upiId;
    std::optional<QString> payeeName;
};
using UpiAccounts = QHash<QString, UpiAccount>;

// The trimmed text under `key`: none for null, an absent key or blanks;
// nothing at all (a refusal) for a value that is not a text.
std::optional<std::optional<QString>> optionalBodyText(const Json& body, std::string_view key)
{
    const Json* value = json::find(body, key);
    if (value == nullptr || value->is_null()) {
        return std::optional<QString>();
    }
    if (!value->is_string()) {
        return std::nullopt;
    }
    const QString text = QString::fromStdString(value->get<std::string>()).trimmed();
    return text.isEmpty() ? std::optional<QString>() : std::optional<QString>(text);
}

bool isUpiId(const std::optional<QString>& upiId)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[A-Za-z0-9._-]{2,256}@[A-Za-z][A-Za-z0-9]{1,63}$"));
    return !upiId || pattern.match(*upiId).hasMatch();
}

// The signed-in caller's own tenant and staff record, changeable.
struct Member {
    SandboxTenant* tenant = nullptr;
    SandboxStaffMember* staff = nullptr;
};
using MemberHandler = std::function<SandboxReply(const Member&, const Json& body)>;

// Wraps an endpoint of signed-in staff: without a valid tenant token and a
// bearer token of that tenant it answers 401.
RouteHandler forMember(SandboxSessions& sessions, SandboxStore& store, MemberHandler handler)
{
    return
        [&sessions, &store, handler = std::move(handler)](const SandboxRequest& request, const RouteParams&) {
            const SandboxCaller caller = sessions.callerOf(request);
            Member member;
            for (SandboxTenant& tenant : store.tenants()) {
                if (caller.tenant == nullptr || caller.staff == nullptr || tenant.id != caller.tenant->id) {
                    continue;
                }
                member.tenant = &tenant;
                for (SandboxStaffMember& staff : tenant.staff) {
                    if (staff.id == caller.staff->id) {
                        member.staff = &staff;
                    }
                }
            }
            if (member.staff == nullptr) {
                return failureReply(
                    401, notSignedIn, QStringLiteral("Your session has ended. Please sign in again."));
            }
            return handler(member, request.json().value_or(Json::object()));
        };
}

SandboxReply updateProfile(const Member& member, const Json& body, const MemberPermissions& permissions)
{
    static const QRegularExpression mobilePattern(QStringLiteral("^[6-9][0-9]{9}$"));
    const std::optional<std::optional<QString>> name = optionalBodyText(body, "name");
    if (!name || !*name) {
        return invalidField("name", QStringLiteral("The name field is required."));
    }
    const std::optional<std::optional<QString>> mobile = optionalBodyText(body, "mobile_number");
    if (!mobile || !*mobile || !mobilePattern.match(**mobile).hasMatch()) {
        return invalidField("mobile_number", QStringLiteral("Enter a valid 10 digit mobile number."));
    }
    for (const SandboxStaffMember& other : member.tenant->staff) {
        if (other.id != member.staff->id && other.mobileNumber == **mobile) {
            return invalidField("mobile_number", QStringLiteral("This mobile number is already registered."));
        }
    }
    member.staff->name = **name;
    member.staff->mobileNumber = **mobile;
    return successReply(userJson(*member.staff, permissions(*member.tenant, *member.staff)),
        QStringLiteral("Profile updated."));
}

Json paymentSettingsJson(const UpiAccount& store, const SandboxStaffMember& member)
{
    return Json {
        { "store_upi_id", json::optionalText(store.upiId) },
        { "store_upi_payee_name", json::optionalText(store.payeeName) },
        { "personal_upi_id", json::optionalText(member.upiId) },
        { "personal_upi_payee_name", json::optionalText(member.upiPayeeName) },
    };
}

// The UPI id and payee name under the two keys, or the refusal to answer.
std::variant<UpiAccount, SandboxReply> accountFrom(const Json& body, const char* idKey, const char* nameKey)
{
    const auto upiId = optionalBodyText(body, idKey);
    if (!upiId || !isUpiId(*upiId)) {
        return invalidField(idKey, QStringLiteral("Enter a valid UPI ID, such as name@bank."));
    }
    const auto payeeName = optionalBodyText(body, nameKey);
    if (!payeeName) {
        return invalidField(nameKey, QStringLiteral("The payee name must be text."));
    }
    return UpiAccount { *upiId, *payeeName };
}

} // namespace

void addProfileRoutes(
    SandboxRouter& router, SandboxSessions& sessions, SandboxStore& store, MemberPermissions permissions)
{
    auto accounts = std::make_shared<UpiAccounts>();

    router.add("PATCH", apiRoute("/profile"),
        forMember(sessions, store, [permissions](const Member& member, const Json& body) {
            return updateProfile(member, body, permissions);
        }));

    router.add("GET", apiRoute("/payment-settings"),
        forMember(sessions, store, [accounts](const Member& member, const Json&) {
            return successReply(paymentSettingsJson(accounts->value(member.tenant->id), *member.staff));
        }));

    router.add("PATCH", apiRoute("/payment-settings/me"),
        forMember(sessions, store, [accounts](const Member& member, const Json& body) {
            const auto account = accountFrom(body, "upi_id", "upi_payee_name");
            if (const auto* refusal = std::get_if<SandboxReply>(&account)) {
                return *refusal;
            }
            member.staff->upiId = std::get<UpiAccount>(account).upiId;
            member.staff->upiPayeeName = std::get<UpiAccount>(account).payeeName;
            return successReply(paymentSettingsJson(accounts->value(member.tenant->id), *member.staff),
                QStringLiteral("Personal UPI updated."));
        }));

    router.add("PATCH", apiRoute("/payment-settings/store"),
        forMember(sessions, store, [accounts](const Member& member, const Json& body) {
            const auto account = accountFrom(body, "store_upi_id", "store_upi_payee_name");
            if (const auto* refusal = std::get_if<SandboxReply>(&account)) {
                return *refusal;
            }
            (*accounts)[member.tenant->id] = std::get<UpiAccount>(account);
            return successReply(paymentSettingsJson(accounts->value(member.tenant->id), *member.staff),
                QStringLiteral("Store UPI updated."));
        }));
}

} // namespace dovrenta::sandbox
