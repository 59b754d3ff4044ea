#pragma once

#include <QString>

#include <array>

namespace dovrenta {

// The server resources that the sync controller pulls, in this order.
enum class SyncResource {
    dashboard,
    agents,
    orders,
    customers,
    expenses,
    admins,
    receptionists,
    customerLocations,
};

inline constexpr std::array<SyncResource, 8> allSyncResources {
    SyncResource::dashboard,
    SyncResource::agents,
    SyncResource::orders,
    SyncResource::customers,
    SyncResource::expenses,
    SyncResource::admins,
    SyncResource::receptionists,
    SyncResource::customerLocations,
};

// The value's name, such as "customerLocations".
inline QString syncResourceName(SyncResource resource)
{
    switch (resource) {
    case SyncResource::dashboard:
        return QStringLiteral("dashboard");
    case SyncResource::agents:
        return QStringLiteral("agents");
    case SyncResource::orders:
        return QStringLiteral("orders");
    case SyncResource::customers:
        return QStringLiteral("customers");
    case SyncResource::expenses:
        return QStringLiteral("expenses");
    case SyncResource::admins:
        return QStringLiteral("admins");
    case SyncResource::receptionists:
        return QStringLiteral("receptionists");
    case SyncResource::customerLocations:
        return QStringLiteral("customerLocations");
    }
    return {};
}

// "SyncResource." followed by the name.
inline QString toString(SyncResource resource)
{
    return u"SyncResource." + syncResourceName(resource);
}

} // namespace dovrenta
