#pragma once

#include "core/database/tables/local_users.h"
#include "core/utils/json.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace dovrenta {

// A member of staff as the service lists them in any of the staff directories.
struct DeliveryAgent {
    QString id;
    QString name;
    QString mobileNumber;
    bool isActive = true;
    qint64 assignedOrders = 0;
    qint64 deliveredOrders = 0;
    double cashCollected = 0;
    double expenses = 0;
    QStringList roles;
    std::optional<QString> upiId;
    std::optional<QString> upiPayeeName;

    // Throws FormatError for anything but an object, and JsonTypeError when an
    // order count is neither a number nor absent.
    static DeliveryAgent fromJson(const Json& value);

    bool operator==(const DeliveryAgent&) const = default;
};

// The delivery-agent directory's own role text; it names the same role as
// the slug "delivery_agent".
inline constexpr QStringView deliveryAgentDirectoryRole = u"deliveryAgent";

// Trimmed; "deliveryAgent" becomes "delivery_agent"; any other text stays.
QString normalizeStaffRole(const QString& role);
// Whether a stored role column holds `role`.
bool localUserHasRole(const QString& storedRoles, const QString& role);
// The roles of a stored role column, a JSON list of texts (or, as older rows
// keep them, texts joined by "," or "|"): trimmed, without blanks and repeats.
QStringList rolesFromStorage(const QString& storedRoles);
// The role column of `roles`: a JSON list of texts, so that a role holding
// "," or "|" stays one role.
QString rolesToStorage(const QStringList& roles);

// The full local_users row: the record's roles followed by `directoryRole`,
// trimmed, without blanks and repeats, as a JSON list.
LocalUsersCompanion agentToLocal(
    const DeliveryAgent& agent, const QString& directoryRole = deliveryAgentDirectoryRole.toString());
DeliveryAgent agentFromLocal(const LocalUser& row);

} // namespace dovrenta
