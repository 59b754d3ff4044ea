#include "sandbox_records.h"

namespace dovrenta::sandbox {

TenantRecords& SandboxRecords::of(const SandboxTenant& tenant)
{
    auto it = records_.find(tenant.id);
    if (it == records_.end()) {
        TenantRecords seeded;
        seeded.orders = tenant.orders;
        it = records_.insert(tenant.id, std::move(seeded));
    }
    return *it;
}

} // namespace dovrenta::sandbox
