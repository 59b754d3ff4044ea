/*
 * Sets up two signed-in provider containers over one sandbox service, so that a test can act on
 * one device and look at the effect on the other. The constructor adds the extra roles, signs the
 * first container in, then builds the second from the same sandbox settings with its own secrets
 * and database. Both belong to the first tenant in the sandbox store.
 */
#include "pos_devices.h"

#include "core/database/local_database_provider.h"
#include "core/realtime/realtime_providers.h"
#include "core/storage/secure_token_storage_provider.h"
#include "features/auth/application/auth_controller.h"
#include "features/tenant/application/tenant_controller.h"
#include "run_task.h"

namespace dovrenta::test {

namespace {

// Throws on an unknown number, so a mistyped one stops the set-up. The reference points into the
// tenant's own staff list.
const sandbox::SandboxStaffMember& member(const sandbox::SandboxTenant& tenant, const QString& mobileNumber)
{
    for (const sandbox::SandboxStaffMember& candidate : tenant.staff) {
        if (candidate.mobileNumber == mobileNumber) {
            return candidate;
        }
    }
    throw std::invalid_argument("no such member of staff");
}

} // namespace

PosDevices::PosDevices(const QString& firstMobileNumber, const QStringList& firstExtraRoles)
{
    // A non-const reference, so the roles land in the service's store, before the session is
    // opened.
    for (sandbox::SandboxStaffMember& candidate :
        f.session.sandbox.service().store().tenants().front().staff) {
        if (candidate.mobileNumber == firstMobileNumber) {
            candidate.roleSlugs.append(firstExtraRoles);
        }
    }
    f.signIn(firstMobileNumber);
    std::vector<Override> overrides = sandboxClientOverrides(f.session.sandbox.settings(), secondSecrets_);
    overrides.push_back(realtimeOptionsProvider.overrideWith([this](Ref&) { return f.realtimeOptions(); }));
    overrides.push_back(
        localDatabaseProvider.overrideWith([](Ref&) { return std::make_shared<LocalDatabase>(); }));
    second_ = std::make_unique<ProviderContainer>(std::move(overrides));
    // The tenant comes from the first container, so signIn has to run before this.
    publishTenant(*second_, f.session.container.read(tenantControllerProvider).value());
    signInSecond(QStringLiteral("9847000003"));
}

void PosDevices::signInSecond(const QString& mobileNumber)
{
    const sandbox::SandboxTenant& tenant = f.session.sandbox.service().store().tenants().front();
    const sandbox::SandboxStaffMember& signingIn = member(tenant, mobileNumber);
    const auto tokens = f.session.sandbox.service().sessions().openSession(tenant, signingIn);
    // Tokens go in first, so that whatever reacts to the signed-in user finds them.
    runTask(second_->read(secureTokenStorageProvider)->saveTokens(tokens.accessToken, tokens.refreshToken));
    second_->read(authControllerProvider.notifier()).publishSignedInUser(SyncFixture::userOf(signingIn));
}

PosDevices::~PosDevices() = default;

sandbox::TenantPos& PosDevices::pos()
{
    return f.session.sandbox.service().pos().of(f.session.sandbox.service().store().tenants().front());
}

QString PosDevices::table(int index)
{
    const Json& areas = f.session.sandbox.service().store().tenants().front().diningAreas;
    return json::readText(areas[0]["tables"][std::size_t(index)], "id");
}

} // namespace dovrenta::test
