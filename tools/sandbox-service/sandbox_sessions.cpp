#include "sandbox_sessions.h"

#include "core/utils/clock.h"

#include <QRandomGenerator>
#include <QUuid>

namespace dovrenta::sandbox {

namespace {

QString randomToken()
{
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(bytes.toHex());
}

QDateTime now()
{
    return Clock::current().now();
}

} // namespace

QString SandboxSessions::bearerTokenOf(const SandboxRequest& request)
{
    const QByteArray header = request.header("Authorization").value_or(QByteArray()).trimmed();
    if (!header.startsWith("Bearer ")) {
        return {};
    }
    return QString::fromLatin1(header.mid(7).trimmed());
}

SandboxSessions::SandboxSessions(const SandboxStore& store)
    : store_(store)
{ }

const SandboxTenant* SandboxSessions::tenantById(const QString& id) const
{
    for (const SandboxTenant& tenant : store_.tenants()) {
        if (tenant.id == id) {
            return &tenant;
        }
    }
    return nullptr;
}

const SandboxStaffMember* SandboxSessions::staffById(const SandboxTenant& tenant, const QString& id) const
{
    for (const SandboxStaffMember& member : tenant.staff) {
        if (member.id == id) {
            return &member;
        }
    }
    return nullptr;
}

SandboxSessions::TenantGrant SandboxSessions::grantTenant(const SandboxTenant& tenant)
{
    TenantGrant grant { randomToken(), now().addSecs(tenantLifetime_.count()) };
    tenantTokens_.insert(grant.token, TenantToken { tenant.id, grant.expiresAt });
    return grant;
}

std::optional<SandboxSessions::TenantGrant> SandboxSessions::tenantGrantOf(
    const SandboxRequest& request) const
{
    const QString token
        = QString::fromLatin1(request.header("X-Tenant-Token").value_or(QByteArray()).trimmed());
    const auto found = tenantTokens_.constFind(token);
    if (token.isEmpty() || found == tenantTokens_.cend() || found->expiresAt <= now()) {
        return std::nullopt;
    }
    return TenantGrant { token, found->expiresAt };
}

const SandboxTenant* SandboxSessions::tenantOf(const SandboxRequest& request) const
{
    const std::optional<TenantGrant> grant = tenantGrantOf(request);
    return grant ? tenantById(tenantTokens_.value(grant->token).tenantId) : nullptr;
}

SandboxCaller SandboxSessions::callerOf(const SandboxRequest& request) const
{
    SandboxCaller caller { tenantOf(request), nullptr };
    if (caller.tenant == nullptr) {
        return caller;
    }
    const auto session = sessions_.constFind(bearerTokenOf(request));
    if (session != sessions_.cend() && session->tenantId == caller.tenant->id
        && session->accessExpiresAt > now()) {
        caller.staff = staffById(*caller.tenant, session->staffId);
    }
    return caller;
}

SandboxSessions::OtpChallenge SandboxSessions::startOtp(
    const SandboxTenant& tenant, const SandboxStaffMember& member)
{
    for (auto it = challenges_.begin(); it != challenges_.end();) {
        it = it->mobileNumber == member.mobileNumber && it->tenantId == tenant.id ? challenges_.erase(it)
                                                                                  : std::next(it);
    }
    const QString code
        = QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1000000), 6, 10, QLatin1Char('0'));
    const QString requestId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    challenges_.insert(
        requestId, Challenge { tenant.id, member.mobileNumber, code, now().addSecs(otpLifetimeSeconds) });
    lastCode_.insert(member.mobileNumber, code);
    return OtpChallenge { requestId, code, otpLifetimeSeconds };
}

SandboxSessions::OtpCheck SandboxSessions::verifyOtp(
    const SandboxTenant& tenant, const QString& mobileNumber, const QString& requestId, const QString& code)
{
    const auto found = challenges_.find(requestId);
    if (found == challenges_.end() || found->tenantId != tenant.id || found->mobileNumber != mobileNumber
        || found->expiresAt <= now()) {
        return OtpCheck::expired;
    }
    if (found->code != code) {
        if (--found->attemptsLeft > 0) {
            return OtpCheck::wrongCode;
        }
        challenges_.erase(found);
        return OtpCheck::tooManyAttempts;
    }
    challenges_.erase(found);
    return OtpCheck::accepted;
}

std::optional<QString> SandboxSessions::lastOtpCode(const QString& mobileNumber) const
{
    const auto found = lastCode_.constFind(mobileNumber);
    return found == lastCode_.cend() ? std::nullopt : std::optional<QString>(*found);
}

SandboxSessions::TokenPair SandboxSessions::openSession(
    const SandboxTenant& tenant, const SandboxStaffMember& member)
{
    TokenPair pair { randomToken(), randomToken() };
    sessions_.insert(pair.accessToken,
        Session { tenant.id, member.id, pair.refreshToken, now().addSecs(accessLifetime_.count()),
            now().addSecs(refreshLifetime_.count()) });
    return pair;
}

std::optional<std::pair<SandboxSessions::TokenPair, const SandboxStaffMember*>> SandboxSessions::rotate(
    const SandboxTenant& tenant, const QString& refreshToken)
{
    if (refreshToken.isEmpty()) {
        return std::nullopt;
    }
    for (auto it = sessions_.begin(); it != sessions_.end(); ++it) {
        if (it->refreshToken != refreshToken || it->tenantId != tenant.id) {
            continue;
        }
        const Session session = *it;
        sessions_.erase(it);
        const SandboxStaffMember* member = staffById(tenant, session.staffId);
        if (session.refreshExpiresAt <= now() || member == nullptr || !member->isActive) {
            return std::nullopt;
        }
        return std::make_pair(openSession(tenant, *member), member);
    }
    return std::nullopt;
}

bool SandboxSessions::closeSession(const QString& accessToken)
{
    return sessions_.remove(accessToken) > 0;
}

void SandboxSessions::expireAccessTokens()
{
    const QDateTime past = now().addSecs(-1);
    for (Session& session : sessions_) {
        session.accessExpiresAt = past;
    }
}

} // namespace dovrenta::sandbox
