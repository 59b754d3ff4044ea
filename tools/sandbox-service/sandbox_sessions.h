#pragma once

#include "sandbox_request.h"
#include "sandbox_store.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <chrono>
#include <optional>

namespace dovrenta::sandbox {

// Who a request speaks for: the restaurant of its tenant token and, with a
// valid bearer token, the signed-in member of its staff.
struct SandboxCaller {
    const SandboxTenant* tenant = nullptr;
    const SandboxStaffMember* staff = nullptr;
};

// The credentials the sandbox hands out and checks the way the real service
// does: tenant tokens with an expiry, one-time codes that expire and allow a
// few attempts, and bearer sessions whose access tokens expire and whose
// refresh tokens rotate (each refresh token works once). Time comes from
// Clock::current(), so tests can move it.
class SandboxSessions {
public:
    struct TenantGrant {
        QString token;
        QDateTime expiresAt;
    };
    struct OtpChallenge {
        QString requestId;
        QString code;
        int expiresInSeconds = 0;
    };
    enum class OtpCheck { accepted, wrongCode, expired, tooManyAttempts };
    struct TokenPair {
        QString accessToken;
        QString refreshToken;
    };

    static constexpr int otpLifetimeSeconds = 300;
    static constexpr int otpAttempts = 5;

    explicit SandboxSessions(const SandboxStore& store);

    const SandboxStore& store() const { return store_; }

    TenantGrant grantTenant(const SandboxTenant& tenant);
    // The tenant of the request's "X-Tenant-Token" while that token is valid.
    const SandboxTenant* tenantOf(const SandboxRequest& request) const;
    // The request's tenant token and its expiry while it is valid.
    std::optional<TenantGrant> tenantGrantOf(const SandboxRequest& request) const;
    // The token of the request's "Authorization: Bearer" header; empty without one.
    static QString bearerTokenOf(const SandboxRequest& request);
    // The tenant and, when its "Authorization: Bearer" token is valid for that
    // tenant, the staff member.
    SandboxCaller callerOf(const SandboxRequest& request) const;

    // A new six-digit code for the member; earlier codes of the member stop working.
    OtpChallenge startOtp(const SandboxTenant& tenant, const SandboxStaffMember& member);
    OtpCheck verifyOtp(const SandboxTenant& tenant, const QString& mobileNumber, const QString& requestId,
        const QString& code);
    // The code last sent to the number, as the message service would have delivered it.
    std::optional<QString> lastOtpCode(const QString& mobileNumber) const;

    TokenPair openSession(const SandboxTenant& tenant, const SandboxStaffMember& member);
    // Trades a refresh token for a new pair; the old pair stops working.
    std::optional<std::pair<TokenPair, const SandboxStaffMember*>> rotate(
        const SandboxTenant& tenant, const QString& refreshToken);
    // Ends the session of the access token (also an expired one).
    bool closeSession(const QString& accessToken);

    void setAccessTokenLifetime(std::chrono::seconds lifetime) { accessLifetime_ = lifetime; }
    // Makes every access token issued so far expired, as if time had passed.
    void expireAccessTokens();
    void setTenantTokenLifetime(std::chrono::seconds lifetime) { tenantLifetime_ = lifetime; }

private:
    struct Session {
        QString tenantId;
        QString staffId;
        QString refreshToken;
        QDateTime accessExpiresAt;
        QDateTime refreshExpiresAt;
    };
    struct TenantToken {
        QString tenantId;
        QDateTime expiresAt;
    };
    struct Challenge {
        QString tenantId;
        QString mobileNumber;
        QString code;
        QDateTime expiresAt;
        int attemptsLeft = otpAttempts;
    };

    const SandboxTenant* tenantById(const QString& id) const;
    const SandboxStaffMember* staffById(const SandboxTenant& tenant, const QString& id) const;

    const SandboxStore& store_;
    std::chrono::seconds accessLifetime_ { 15 * 60 };
    std::chrono::seconds refreshLifetime_ { 30 * 24 * 3600 };
    std::chrono::seconds tenantLifetime_ { 30 * 24 * 3600 };
    QHash<QString, TenantToken> tenantTokens_; // tenant token -> tenant
    QHash<QString, Challenge> challenges_; // request id -> challenge
    QHash<QString, QString> lastCode_; // mobile number -> code
    QHash<QString, Session> sessions_; // access token -> session
};

} // namespace dovrenta::sandbox
