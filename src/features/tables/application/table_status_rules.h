#pragma once

#include "features/auth/data/app_user.h"
#include "features/pos/data/pos_records.h"

#include <QList>
#include <QString>

#include <optional>

namespace dovrenta {

// What the signed-in user may do to a table's status; nothing without a user.
struct TablePermissions {
    bool changeStatus = false;
    bool markCleaning = false;
    bool markFree = false;

    static TablePermissions of(const std::optional<AppUser>& user);

    bool operator==(const TablePermissions&) const = default;
};

// A move of a table to another status, with its English label.
struct TableStatusAction {
    QString targetStatus; // "occupied", "free" or "needs_cleaning"
    QString label;

    static TableStatusAction markOccupied();
    static TableStatusAction markFree();
    static TableStatusAction needsCleaning();

    bool operator==(const TableStatusAction&) const = default;
};

// The moves offered from `status`, in order. With the cleaning rule on, an
// occupied or billed table can only go to cleaning; a table waiting for
// cleaning (or of an unknown status) can only be marked free.
QList<TableStatusAction> actionsForStatus(
    const QString& status, bool requireCleaning, const TablePermissions& permissions);

// Whether the table's bill has money due (billed, its payment pending): such
// a table is not freed until the bill is paid.
bool hasBillDue(const DiningTable& table);

// Whether `lock` is held by another session than this application's own.
bool isLockedByOther(const std::optional<PosTableLock>& lock, const QString& ownSessionId);

// What a table's card offers: nothing for an inactive table or one that
// another session holds, else the moves of its status.
QList<TableStatusAction> offeredActions(const DiningTable& table, const std::optional<PosTableLock>& lock,
    const QString& ownSessionId, bool requireCleaning, const TablePermissions& permissions);

// The area with `selectedId`, else the first; null when there are none.
const DiningArea* selectedArea(const QList<DiningArea>& areas, const std::optional<QString>& selectedId);

// A wire value as a fallback label: its underscores as spaces ("needs cleaning").
QString spacedWireValue(const QString& value);

} // namespace dovrenta
