#pragma once

#include <QString>

namespace dovrenta {

// The three staff directories, each served by its own path and held in
// local_users under its own role.
enum class StaffDirectoryKind { agent, admin, receptionist };

struct StaffDirectory {
    QString path; // "/agents"
    QString role; // the role its rows hold: "deliveryAgent"
    QString temporaryIdPrefix; // "agent": created members are "agent_<microseconds>"
};

inline StaffDirectory staffDirectory(StaffDirectoryKind kind)
{
    switch (kind) {
    case StaffDirectoryKind::agent:
        return { QStringLiteral("/agents"), QStringLiteral("deliveryAgent"), QStringLiteral("agent") };
    case StaffDirectoryKind::admin:
        return { QStringLiteral("/admins"), QStringLiteral("admin"), QStringLiteral("admin") };
    case StaffDirectoryKind::receptionist:
        return { QStringLiteral("/receptionists"), QStringLiteral("receptionist"),
            QStringLiteral("receptionist") };
    }
    return {};
}

} // namespace dovrenta
