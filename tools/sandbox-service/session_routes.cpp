/*
 * Answers the endpoints through which a client picks a restaurant and signs a staff member in.
 * Resolving a restaurant code yields a tenant token, which the sign-in routes require through
 * forTenant. A one-time code or a demo role then opens a session, whose tokens can be refreshed or
 * ended. The handlers keep no state of their own: tokens, codes and sessions live in
 * SandboxSessions, which they hold by reference, so it must outlive the router. Expected failures
 * are returned as replies, not thrown.
 */
#include "session_routes.h"

#include <QDebug>
#include <QRegularExpression>
#include <QUuid>

#include <variant>

namespace dovrenta::sandbox {

namespace {

// Puts the common prefix in front, so "/auth/logout" is registered as "/api/v1/auth/logout". The
// path must be plain Latin-1 text.
QString route(const char* path)
{
    return QStringLiteral("/api/v1") + QLatin1String(path);
}

// The text under `key` of the request's JSON object body; empty when absent or not a text.
QString bodyText(const SandboxRequest& request, std::string_view key)
{
    // The parsed body stays in a local because the pointer below points into it; the text is
    // copied out before it goes. A number is not converted: a "mobile_number" sent as 9876543210
    // without quotes reads as empty and then fails the ten-digit check.
    const std::optional<Json> body = request.json();
    const Json* value = body ? json::find(*body, key) : nullptr;
    return value != nullptr && value->is_string() ? QString::fromStdString(value->get<std::string>())
                                                  : QString();
}

// Shares status 401 and the notSignedIn code with sessionEnded; only the message tells the user
// whether to select the restaurant again or to sign in again.
SandboxReply restaurantUnavailable()
{
    return failureReply(
        401, notSignedIn, QStringLiteral("Restaurant access is unavailable. Select the restaurant again."));
}

SandboxReply sessionEnded()
{
    return failureReply(401, notSignedIn, QStringLiteral("Your session has ended. Please sign in again."));
}

// Used both for a fresh grant and for one the client already holds, so the caller decides which
// token and expiry are reported.
Json tenantConfigurationJson(
    const SandboxTenant& tenant, const SandboxSessions::TenantGrant& grant, const QUrl& baseUrl)
{
    Json logoUrl = nullptr;
    if (tenant.logoPath) {
        // The path of the base address is dropped before the logo path is appended: with a base
        // path of "/api/v1" and a logo path of "/media/logo.png", the URL's path is just
        // "/media/logo.png". The logo path therefore has to begin with a slash.
        logoUrl = QString(baseUrl.adjusted(QUrl::RemovePath).toString() + *tenant.logoPath).toStdString();
    }
    // A braced list becomes a JSON object only when each element is itself a pair that starts with
    // a text. That is why "branding" needs its double braces: with one pair less, the value would
    // turn into an array of two elements. The expiry is converted to UTC first so that its text
    // carries the "Z" mark.
    return Json {
        { "tenant",
            { { "id", tenant.id.toStdString() }, { "code", tenant.code.toStdString() },
                { "name", tenant.name.toStdString() }, { "is_demo", tenant.isDemo },
                { "demo_roles", json::textList(tenant.demoRoles) } } },
        { "tenant_token", grant.token.toStdString() },
        { "api_base_url", baseUrl.toString().toStdString() },
        { "expires_at", grant.expiresAt.toUTC().toString(Qt::ISODate).toStdString() },
        { "branding", { { "logo_url", logoUrl } } },
    };
}

// One-time code, demo sign-in and refresh all answer through this function, so a client can read
// the three replies in the same way.
SandboxReply loginReply(const SandboxSessions::TokenPair& tokens, const SandboxStaffMember& member,
    const QSet<QString>& permissions)
{
    return successReply(
        Json { { "user", userJson(member, permissions) },
            { "tokens",
                { { "access_token", tokens.accessToken.toStdString() },
                    { "refresh_token", tokens.refreshToken.toStdString() }, { "token_type", "Bearer" } } } },
        QStringLiteral("Signed in."));
}

// The active member of the tenant with the request's "mobile_number", or the failure to answer.
std::variant<const SandboxStaffMember*, SandboxReply> memberForMobile(
    const SandboxTenant& tenant, const SandboxRequest& request)
{
    // Looser than the seed's own pattern, which wants a first digit from 6 to 9. A number such as
    // 5123456789 passes here, matches no member from the seed and gets the 404 below, not the
    // message about an invalid number.
    static const QRegularExpression tenDigits(QStringLiteral("^[0-9]{10}$"));
    const QString mobile = bodyText(request, "mobile_number");
    if (!tenDigits.match(mobile).hasMatch()) {
        return invalidField("mobile_number", QStringLiteral("Enter a valid 10 digit mobile number."));
    }
    for (const SandboxStaffMember& member : tenant.staff) {
        if (member.mobileNumber != mobile) {
            continue;
        }
        // Tested only after the number has matched, so an inactive member gets a message of their
        // own and is not reported as unregistered.
        if (!member.isActive) {
            return invalidField(
                "mobile_number", QStringLiteral("This account is inactive. Contact your administrator."));
        }
        // Points into the tenant's staff vector, so it holds only as long as that vector is not
        // changed. The handlers here use it within the one request.
        return &member;
    }
    return failureReply(
        404, notFound, QStringLiteral("This mobile number is not registered with this restaurant."));
}

// Wraps a handler of a tenant's endpoint: without a valid tenant token it answers 401.
RouteHandler forTenant(SandboxSessions& sessions,
    std::function<SandboxReply(const SandboxTenant&, const SandboxRequest&)> handler)
{
    // The handler is moved into the returned function, but sessions is captured by reference. The
    // token is looked up anew on each request, so a tenant token that expires takes effect on the
    // next call. The handler may rely on its tenant being present.
    return [&sessions, handler = std::move(handler)](const SandboxRequest& request, const RouteParams&) {
        const SandboxTenant* tenant = sessions.tenantOf(request);
        return tenant == nullptr ? restaurantUnavailable() : handler(*tenant, request);
    };
}

// Looks the member up again before touching the code, so someone made inactive after the code was
// sent is turned away and no session is opened. The lookup also supplies the member for whom the
// session is opened, since the check of the code returns only its outcome.
SandboxReply verifyOtp(SandboxSessions& sessions, const MemberPermissions& permissions,
    const SandboxTenant& tenant, const SandboxRequest& request)
{
    const auto member = memberForMobile(tenant, request);
    if (const auto* reply = std::get_if<SandboxReply>(&member)) {
        return *reply;
    }
    const QString code = bodyText(request, "otp");
    // There is no default branch: a value added to OtpCheck without a case of its own would be
    // answered as an expired code.
    switch (sessions.verifyOtp(
        tenant, bodyText(request, "mobile_number"), bodyText(request, "request_id"), code)) {
    case SandboxSessions::OtpCheck::accepted: {
        const SandboxStaffMember& signedIn = *std::get<const SandboxStaffMember*>(member);
        return loginReply(sessions.openSession(tenant, signedIn), signedIn, permissions(tenant, signedIn));
    }
    case SandboxSessions::OtpCheck::wrongCode:
        return invalidField("otp", QStringLiteral("The OTP you entered is incorrect."));
    case SandboxSessions::OtpCheck::tooManyAttempts:
        return invalidField("otp", QStringLiteral("Too many wrong attempts. Please request a new OTP."));
    case SandboxSessions::OtpCheck::expired:
        break;
    }
    return invalidField("otp", QStringLiteral("The OTP has expired. Please request a new one."));
}

// No code or password is asked for here. Three conditions stand in the way instead: the restaurant
// is marked as a demo, the role is in its list of demo roles, and an active member has that role.
SandboxReply demoLogin(SandboxSessions& sessions, const MemberPermissions& permissions,
    const SandboxTenant& tenant, const SandboxRequest& request)
{
    if (!tenant.isDemo) {
        return invalidField("role", QStringLiteral("Demo sign-in is available only in the demo restaurant."));
    }
    const QString role = bodyText(request, "role");
    // A missing "role" reads as an empty text. The seed admits only known slugs to the demo roles,
    // so such a request falls through to the last answer.
    if (tenant.demoRoles.contains(role)) {
        for (const SandboxStaffMember& member : tenant.staff) {
            // Compares the primary role, not the role slugs: a manager who also holds the slug
            // "chef" is not chosen for "chef". With several matches, the first active member in
            // staff order is signed in.
            if (member.role == role && member.isActive) {
                return loginReply(sessions.openSession(tenant, member), member, permissions(tenant, member));
            }
        }
    }
    return invalidField("role", QStringLiteral("This demo role is not available."));
}

} // namespace

Json userJson(const SandboxStaffMember& member, const QSet<QString>& permissions)
{
    // A QSet has no fixed order, so the permissions are sorted to give the same reply for the same
    // set each time.
    QStringList held(permissions.begin(), permissions.end());
    held.sort();
    return Json {
        { "id", member.id.toStdString() },
        { "name", member.name.toStdString() },
        { "mobile_number", member.mobileNumber.toStdString() },
        { "role", member.role.toStdString() },
        { "role_slugs", json::textList(member.roleSlugs) },
        { "is_active", member.isActive },
        { "permissions", json::textList(held) },
        { "employee_code", json::optionalText(member.employeeCode) },
        { "upi_id", json::optionalText(member.upiId) },
        { "upi_payee_name", json::optionalText(member.upiPayeeName) },
    };
}

// The base address comes as a function that is called for each successful answer, so it may still
// change after the routes have been added.
void addTenantRoutes(SandboxRouter& router, SandboxSessions& sessions, std::function<QUrl()> baseUrl)
{
    // Not wrapped in forTenant, since this is where a client obtains its tenant token in the first
    // place.
    router.add("POST", route("/tenants/resolve"),
        [&sessions, baseUrl](const SandboxRequest& request, const RouteParams&) {
            const QString code = bodyText(request, "tenant_id");
            // Text that is not a UUID parses to a null one, and so does the empty text of a
            // missing field, so a single test covers both.
            if (QUuid::fromString(bodyText(request, "installation_id")).isNull()) {
                return invalidField(
                    "installation_id", QStringLiteral("The installation id is missing or invalid."));
            }
            if (bodyText(request, "platform").isEmpty()) {
                return invalidField("platform", QStringLiteral("The platform is required."));
            }
            for (const SandboxTenant& tenant : sessions.store().tenants()) {
                // The comparison is exact: "abcd1234" does not find the restaurant "ABCD1234". A
                // token is granted only once a match is found, so failed requests leave nothing
                // behind in the sessions.
                if (tenant.code == code) {
                    return successReply(
                        tenantConfigurationJson(tenant, sessions.grantTenant(tenant), baseUrl()));
                }
            }
            return failureReply(404, notFound, QStringLiteral("Restaurant ID is invalid or unavailable."));
        });

    router.add("GET", route("/tenant/bootstrap"),
        [&sessions, baseUrl](const SandboxRequest& request, const RouteParams&) {
            const SandboxTenant* tenant = sessions.tenantOf(request);
            // Reports the token the request came with and its existing expiry; asking here does
            // not extend it or issue another. Both lookups judge validity for themselves, so both
            // results are tested before either is used.
            const auto grant = sessions.tenantGrantOf(request);
            if (tenant == nullptr || !grant) {
                return restaurantUnavailable();
            }
            return successReply(tenantConfigurationJson(*tenant, *grant, baseUrl()));
        });
}

// The permissions function is copied into the handlers and called for each reply, so a changed
// result shows in the next one.
void addAuthRoutes(SandboxRouter& router, SandboxSessions& sessions, MemberPermissions permissions)
{
    // Shows who a number belongs to without starting a code or a session.
    router.add("POST", route("/auth/phone-check"),
        forTenant(sessions, [permissions](const SandboxTenant& tenant, const SandboxRequest& request) {
            const auto member = memberForMobile(tenant, request);
            if (const auto* reply = std::get_if<SandboxReply>(&member)) {
                return *reply;
            }
            const SandboxStaffMember& found = *std::get<const SandboxStaffMember*>(member);
            return successReply(userJson(found, permissions(tenant, found)));
        }));

    router.add("POST", route("/auth/otp/start"),
        forTenant(
            sessions, [&sessions, permissions](const SandboxTenant& tenant, const SandboxRequest& request) {
                // The channel and the member are both checked before startOtp, because starting a
                // code cancels the member's earlier ones. A refused request thus leaves a code
                // already sent in working order.
                if (bodyText(request, "channel") != QLatin1String("whatsapp")) {
                    return invalidField(
                        "channel", QStringLiteral("One-time codes are sent over WhatsApp only."));
                }
                const auto member = memberForMobile(tenant, request);
                if (const auto* reply = std::get_if<SandboxReply>(&member)) {
                    return *reply;
                }
                const SandboxStaffMember& recipient = *std::get<const SandboxStaffMember*>(member);
                const SandboxSessions::OtpChallenge challenge = sessions.startOtp(tenant, recipient);
                // Stands in for the WhatsApp message.
                qInfo().noquote() << QStringLiteral("One-time code for %1 at %2: %3")
                                         .arg(recipient.mobileNumber, tenant.code, challenge.code);
                // The reply carries the request id but not the code, which appears only in the log
                // line above. The client has to send that id back together with the code when
                // verifying.
                return successReply(
                    Json { { "request_id", challenge.requestId.toStdString() }, { "channel", "whatsapp" },
                        { "expires_in", challenge.expiresInSeconds }, { "development_bypass", false },
                        { "user", userJson(recipient, permissions(tenant, recipient)) } },
                    QStringLiteral("OTP sent on WhatsApp."));
            }));

    router.add("POST", route("/auth/otp/verify"),
        forTenant(
            sessions, [&sessions, permissions](const SandboxTenant& tenant, const SandboxRequest& request) {
                return verifyOtp(sessions, permissions, tenant, request);
            }));

    router.add("POST", route("/auth/demo-login"),
        forTenant(
            sessions, [&sessions, permissions](const SandboxTenant& tenant, const SandboxRequest& request) {
                return demoLogin(sessions, permissions, tenant, request);
            }));

    router.add("POST", route("/auth/refresh"),
        forTenant(
            sessions, [&sessions, permissions](const SandboxTenant& tenant, const SandboxRequest& request) {
                // The refresh token comes from the body; the bearer header is not consulted, so an
                // expired access token does not stand in the way. A missing field is passed on as
                // an empty token.
                const auto rotated = sessions.rotate(tenant, bodyText(request, "refresh_token"));
                // Permissions are worked out afresh here, so a client learns of a change at its
                // next refresh without signing in again.
                return rotated
                    ? loginReply(rotated->first, *rotated->second, permissions(tenant, *rotated->second))
                    : sessionEnded();
            }));

    router.add("POST", route("/auth/logout"),
        forTenant(sessions, [&sessions](const SandboxTenant&, const SandboxRequest& request) {
            // Without a bearer header the token is empty. Where no session is closed, the answer
            // is 401 and not a silent success.
            return sessions.closeSession(SandboxSessions::bearerTokenOf(request))
                ? successReply(nullptr, QStringLiteral("Signed out."))
                : sessionEnded();
        }));
}

} // namespace dovrenta::sandbox
