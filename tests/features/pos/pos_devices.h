#pragma once

#include "core/state/providers.h"
#include "sync_fixture.h"

#include <memory>

namespace dovrenta::test {

// Two devices of one restaurant against the sandbox, with the fake clock of
// SyncFixture: the fixture's own container is the first device, signed in as
// the member of staff with `firstMobileNumber` (by default the waiter Rahul
// Varghese, EMP-005), who holds `firstExtraRoles` too (the service lets only
// members with the till's permissions use it: a waiter who works the till is
// also a receptionist); the second has its own container, secure store and
// local database and is signed in as the manager Fathima Rahman.
class PosDevices {
public:
    explicit PosDevices(const QString& firstMobileNumber = QStringLiteral("9847000005"),
        const QStringList& firstExtraRoles = {});
    ~PosDevices();

    ProviderContainer& first() { return f.session.container; }
    ProviderContainer& second() { return *second_; }
    // Signs the member of staff with that mobile number in on the second device.
    void signInSecond(const QString& mobileNumber);
    sandbox::TenantPos& pos();
    // The ids of the tables of the sample restaurant's first area.
    QString table(int index);

    SyncFixture f;

private:
    std::shared_ptr<MemorySecureStore> secondSecrets_ = std::make_shared<MemorySecureStore>();
    std::unique_ptr<ProviderContainer> second_;
};

} // namespace dovrenta::test
