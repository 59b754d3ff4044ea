#pragma once

#include "features/pos/application/pos_table_picker_filter.h"
#include "shared/theme/app_icons.h"

#include <QColor>
#include <QString>

class QWidget;

namespace dovrenta {

class AppTranslations;

// How the table picker names, draws and colours a picker state.
QString posTableStateLabel(const AppTranslations& texts, const QString& state);
AppIcon posTableStateIcon(const QString& state);
QColor posTableStateColor(const QWidget* widget, const QString& state);

QString posTableFilterLabel(const AppTranslations& texts, PosTableStatusFilter filter);
QString posTableSortLabel(const AppTranslations& texts, PosTableSort sort);
// The third line of a table tile: why it can or cannot be taken.
QString posTableReason(const AppTranslations& texts, const PosTablePickerEntry& entry);
// That a table is held by `owner`, in the words of `key` (where "{name}" is
// the owner), or, for a lock that names no one, that another user holds it.
QString tableLockText(
    const AppTranslations& texts, const QString& owner, const char* key, const char* english);
// The table's area and seats: "Terrace - 8 seats".
QString posTableSummary(const AppTranslations& texts, const PosTablePickerEntry& entry);
// The area picker's subtitle of an area.
QString posAreaSubtitle(const AppTranslations& texts, const DiningArea& area);

// The label of an order mode ("Dine-in" in English).
QString posOrderModeText(const AppTranslations& texts, PosOrderType type);

} // namespace dovrenta
