/*
 * Decides which status changes a table offers. The user's permissions are read once into
 * TablePermissions; offeredActions then rules out inactive tables and those locked elsewhere, and
 * leaves the choice by status to actionsForStatus. The functions keep no state and depend only on
 * their arguments.
 */
#include "features/tables/application/table_status_rules.h"

namespace dovrenta {

TablePermissions TablePermissions::of(const std::optional<AppUser>& user)
{
    if (!user) {
        return {};
    }
    // The general permission includes the two narrower ones: a user with only
    // "tables.change_status" gets all three flags.
    const bool change = user->hasPermission(QStringLiteral("tables.change_status"));
    return { .changeStatus = change,
        .markCleaning = change || user->hasPermission(QStringLiteral("tables.mark_cleaning")),
        .markFree = change || user->hasPermission(QStringLiteral("tables.mark_free")) };
}

TableStatusAction TableStatusAction::markOccupied()
{
    return { QStringLiteral("occupied"), QStringLiteral("Mark occupied") };
}

TableStatusAction TableStatusAction::markFree()
{
    return { QStringLiteral("free"), QStringLiteral("Mark free") };
}

TableStatusAction TableStatusAction::needsCleaning()
{
    return { QStringLiteral("needs_cleaning"), QStringLiteral("Needs cleaning") };
}

QList<TableStatusAction> actionsForStatus(
    const QString& status, bool requireCleaning, const TablePermissions& permissions)
{
    QList<TableStatusAction> actions;
    if (status == u"free") {
        if (permissions.changeStatus) {
            actions.append(TableStatusAction::markOccupied());
        }
        if (permissions.markCleaning) {
            actions.append(TableStatusAction::needsCleaning());
        }
    } else if (status == u"occupied" || status == u"billed") {
        if (!requireCleaning && permissions.markFree) {
            actions.append(TableStatusAction::markFree());
        }
        if (permissions.markCleaning) {
            actions.append(TableStatusAction::needsCleaning());
        }
    } else if (permissions.markFree) {
        // Any status not named above ends here, so a table with an unknown one can still be
        // brought back to free.
        actions.append(TableStatusAction::markFree());
    }
    return actions;
}

bool hasBillDue(const DiningTable& table)
{
    // Either field is enough. actionsForStatus does not consult this, so it can offer "Mark free"
    // for a billed table while the cleaning rule is off.
    return table.status == u"billed" || table.operationalState == u"billing_pending";
}

bool isLockedByOther(const std::optional<PosTableLock>& lock, const QString& ownSessionId)
{
    // A lock without a session id is compared as an empty text, so it counts as another's for any
    // non-empty `ownSessionId`.
    return lock && lock->sessionId.value_or(QString()) != ownSessionId;
}

QList<TableStatusAction> offeredActions(const DiningTable& table, const std::optional<PosTableLock>& lock,
    const QString& ownSessionId, bool requireCleaning, const TablePermissions& permissions)
{
    if (!table.isActive || isLockedByOther(lock, ownSessionId)) {
        return {};
    }
    return actionsForStatus(table.status, requireCleaning, permissions);
}

const DiningArea* selectedArea(const QList<DiningArea>& areas, const std::optional<QString>& selectedId)
{
    if (areas.isEmpty()) {
        return nullptr;
    }
    if (selectedId) {
        for (const DiningArea& area : areas) {
            if (area.id == *selectedId) {
                // The pointer refers into the caller's list and is valid only while that list
                // lives unchanged; never pass a temporary.
                return &area;
            }
        }
    }
    return &areas.front();
}

QString spacedWireValue(const QString& value)
{
    QString spaced = value;
    return spaced.replace(u'_', u' ');
}

} // namespace dovrenta
