/*
 * Turns a compact table of permission keys against roles into ready lists, built once on first use
 * and shared by both public functions. Building walks the table row by row, adds each key to the
 * full list and then to the list of every role marked in that row, so all lists follow the table's
 * order. Callers get references to these lists, not copies.
 */
#include "features/auth/data/permission_keys.h"

#include <QHash>

#include <array>
#include <string_view>

namespace dovrenta {

namespace {

// The role slugs of the columns below.
constexpr std::array<std::string_view, 8> defaultRoleSlugs { "admin", "manager", "receptionist", "waiter",
    "table_runner", "chef", "delivery_agent", "cleaner" };

// Both views point at string literals, which live as long as the program, so a row owns nothing.
struct PermissionRow {
    std::string_view key;
    // One "x" (holds it by default) or "." per column, separated by blanks.
    std::string_view defaults;
};

// admin, manager, receptionist, waiter, table_runner, chef, delivery_agent, cleaner
constexpr std::array<PermissionRow, 51> permissionTable { {
    { "dashboard.view", "x x x x x x x x" },
    { "orders.view_all", "x x x . . . . ." },
    { "orders.view_dine_in", "x . . x . . . ." },
    { "orders.view_ready_dine_in", "x . . . x . . ." },
    { "orders.view_own_delivery", "x . . . . . x ." },
    { "orders.create", "x x x . . . . ." },
    { "orders.create_dine_in", "x . . x . . . ." },
    { "orders.update", "x x x . . . . ." },
    { "orders.update_dine_in", "x . . x . . . ." },
    { "orders.assign_delivery", "x x x . . . . ." },
    { "orders.self_assign_delivery", "x . . . . . x ." },
    { "orders.change_status", "x x x x x . . ." },
    { "orders.update_delivery_location", "x . . . . . x ." },
    { "orders.mark_delivered", "x . . . . . x ." },
    { "pos.access", "x x x . . . . ." },
    { "pos.create_bill", "x x x . . . . ." },
    { "pos.edit_bill", "x x . . . . . ." },
    { "pos.discard_bill", "x x x . . . . ." },
    { "pos.settle_bill", "x x x . . . . ." },
    { "tables.view", "x x x x x . . ." },
    { "tables.view_cleaning", "x . . . . . . x" },
    { "tables.change_status", "x x x x . . . ." },
    { "tables.assign_waiter", "x x . . . . . ." },
    { "tables.mark_cleaning", "x x . . . . . x" },
    { "tables.mark_free", "x x . . . . . x" },
    { "kitchen.view", "x x . x . x . ." },
    { "kitchen.view_ready", "x . . . x . . ." },
    { "kitchen.accept_kot", "x . . . . x . ." },
    { "kitchen.self_assign", "x . . . . x . ." },
    { "kitchen.assign_chef", "x x . . . . . ." },
    { "kitchen.mark_ready", "x . . . . x . ." },
    { "kitchen.print_kot", "x x . . . x . ." },
    { "kitchen.handoff", "x x . . x . . ." },
    { "employees.view", "x x x . . . . ." },
    { "employees.create", "x x . . . . . ." },
    { "employees.update", "x x . . . . . ." },
    { "employees.delete", "x . . . . . . ." },
    { "customers.view", "x . x . . . . ." },
    { "customers.view_limited", "x . . x . . . ." },
    { "customers.view_delivery", "x . . . . . x ." },
    { "customers.manage", "x . x . . . . ." },
    { "catalogue.view", "x x x x . x . ." },
    { "catalogue.manage", "x x . . . . . ." },
    { "expenses.create_own", "x . . . . . x ." },
    { "payment_settings.manage_own", "x . . . . . x ." },
    { "reports.view", "x x . . . . . ." },
    { "reports.view_shift", "x . x . . . . ." },
    { "reports.export", "x x . . . . . ." },
    { "settings.layouts.manage", "x x . . . . . ." },
    { "settings.store.manage", "x x . . . . . ." },
    { "settings.roles.manage", "x . . . . . . ." },
} };

// The table in the form callers need. A slug gets an entry in defaultsBySlug with its first marked
// key, so one without a column, such as "super_admin", has none.
struct PermissionTables {
    QStringList all;
    QHash<QString, QStringList> defaultsBySlug;
};

// The static local is initialised by the first call, and the language makes concurrent first calls
// wait for it. It is const afterwards, so the references handed out stay valid while the program
// runs.
const PermissionTables& tables()
{
    static const PermissionTables built = [] {
        PermissionTables result;
        for (const PermissionRow& row : permissionTable) {
            const QString key = QString::fromLatin1(row.key.data(), qsizetype(row.key.size()));
            result.all.append(key);
            // Columns are matched to roles by position alone, so a new or moved role in
            // defaultRoleSlugs needs the same change in every row's marks.
            for (std::size_t column = 0; column < defaultRoleSlugs.size(); ++column) {
                // Marks stand at even positions with one blank between them. Column 4,
                // "table_runner", reads character 8, which is 'x' for "orders.view_ready_dine_in",
                // so that role gets the key. An extra blank would shift the later columns; a row
                // cut short makes at() throw.
                if (row.defaults.at(column * 2) == 'x') {
                    const std::string_view slug = defaultRoleSlugs.at(column);
                    result.defaultsBySlug[QString::fromLatin1(slug.data(), qsizetype(slug.size()))].append(
                        key);
                }
            }
        }
        return result;
    }();
    return built;
}

} // namespace

const QStringList& allPermissionKeys()
{
    return tables().all;
}

const QStringList& defaultPermissionsForRoleSlug(const QString& slug)
{
    // Gives an unknown slug a lasting empty list to refer to, since a reference to a temporary
    // would dangle.
    static const QStringList none;
    const auto& defaults = tables().defaultsBySlug;
    // constFind reaches the stored list itself; value() would return a copy, which could not be
    // returned by reference.
    const auto it = defaults.constFind(slug);
    return it == defaults.constEnd() ? none : *it;
}

} // namespace dovrenta
