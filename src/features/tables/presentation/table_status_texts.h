#pragma once

#include "core/localization/app_translations.h"
#include "features/tables/application/table_status_rules.h"
#include "shared/theme/app_icons.h"

#include <QColor>

namespace dovrenta {

struct ThemeColors;

// The label of a status value under `prefix` ("table.status", "item.status",
// "bill.status"): the translation of the key made from the value, else the
// value with its underscores as spaces.
QString statusValueLabel(const AppTranslations& texts, const QString& prefix, const QString& value);

// The colour of a table status: green when free, the primary colour when
// occupied, amber when billed, violet while it waits for cleaning, the muted
// text colour for anything else.
QColor tableStatusColor(const QString& status, const ThemeColors& colors);

// What a table's card says about its status.
QString tableStatusComment(const AppTranslations& texts, const QString& status);

// The title of a status move in the status sheet, and its icon.
QString tableActionTitle(const AppTranslations& texts, const TableStatusAction& action);
AppIcon tableActionIcon(const TableStatusAction& action);

} // namespace dovrenta
