#pragma once

#include "features/pos/data/pos_records.h"
#include "features/settings/data/role_permissions.h"

#include <QList>
#include <QString>

#include <optional>

namespace dovrenta {

// The tax rate field: a blank text gives no rate; a number from 0 to 100 with
// at most two decimals ("5", "7.5", "12.25") gives that rate; any other text
// ("5,5", "5 %", "101") is refused. A stored rate is shown with two decimals.
struct TaxRateInput {
    bool isValid = false;
    std::optional<double> rate;
};
TaxRateInput parseTaxRate(const QString& text);
QString formatTaxRate(const std::optional<double>& rate);

// A floor is numeric when it is blank or only the digits 0 to 9; anything
// else ("1C", "13 - A") is a floor label.
bool isNumericFloor(const std::optional<QString>& floor);

// What Save of the area and table dialogs does with their input.
enum class LayoutInput { save, ignore, floorNeedsLetters };
LayoutInput checkArea(const QString& name, const QString& floor, bool lettersAllowed);
// The seats as a whole number; 0 when the text is not one.
qint64 parseSeats(const QString& text);
LayoutInput checkTable(const QString& name, const QString& seats);

// Why a role holds a permission or not.
enum class RolePermissionStatus { customAllowed, customDenied, defaultAllowed, defaultDenied };
RolePermissionStatus rolePermissionStatus(const RoleDefinition& role, const QString& key);

// The catalogue's permissions of one module, in the catalogue's order.
struct PermissionModule {
    QString module;
    QList<PermissionDefinition> permissions;
};
// Modules in the order of their first permission in the catalogue.
QList<PermissionModule> groupByModule(const QList<PermissionDefinition>& catalogue);
// "payment_settings" gives "PAYMENT SETTINGS".
QString moduleTitle(const QString& module);

// The role shown for the selected slug: that role, else the first one; none without roles.
std::optional<RoleDefinition> shownRole(const QList<RoleDefinition>& roles, const QString& selectedSlug);
// The roles whose name, slug or description contains the trimmed query, in any case.
QList<RoleDefinition> filterRoles(const QList<RoleDefinition>& roles, const QString& query);

} // namespace dovrenta
