#pragma once

#include <QString>
#include <QStringList>

namespace dovrenta {

// The roles the staff form offers, in the form's order: "admin", "manager",
// "receptionist", "waiter", "table_runner", "chef", "delivery_agent", "cleaner".
const QStringList& staffRoleOptions();

// The roles of staffRoleOptions() that a user holding `granterRoles` may hand
// out (or take away): the owner and admins every one of them, a manager those
// below a manager, anybody else none. The service applies the same rule.
QStringList grantableStaffRoles(const QStringList& granterRoles);

// Whether a user holding `granterRoles` may change or remove a member holding
// `memberRoles`: the owner anybody, anybody else only a member each of whose
// roles they may grant ("deliveryAgent" counting as "delivery_agent"). The
// service applies the same rule.
bool mayManageStaffMember(const QStringList& granterRoles, const QStringList& memberRoles);

} // namespace dovrenta
