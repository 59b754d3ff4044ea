#include "features/pos/presentation/pos_picker_texts.h"

#include "app/theme/theme_colors.h"
#include "core/localization/app_translations.h"

namespace dovrenta {

QString posTableStateLabel(const AppTranslations& texts, const QString& state)
{
    if (state == u"available") {
        return texts.t("table.state.available", "Available");
    }
    if (state == u"occupied") {
        return texts.t("table.state.occupied", "Occupied");
    }
    if (state == u"billing_pending") {
        return texts.t("table.state.billing_pending", "Billing");
    }
    if (state == u"ready_to_free") {
        return texts.t("table.state.ready_to_free", "Ready to free");
    }
    if (state == u"cleaning_pending") {
        return texts.t("table.state.cleaning_pending", "Cleaning");
    }
    if (state == u"locked") {
        return texts.t("table.state.locked", "Locked");
    }
    if (state == u"inactive") {
        return texts.t("status.inactive", "Inactive");
    }
    return QString(state).replace(u'_', u' ');
}

AppIcon posTableStateIcon(const QString& state)
{
    if (state == u"available") {
        return AppIcon::calendar;
    }
    if (state == u"occupied") {
        return AppIcon::groups;
    }
    if (state == u"billing_pending") {
        return AppIcon::receiptLong;
    }
    if (state == u"ready_to_free") {
        return AppIcon::wallet;
    }
    if (state == u"cleaning_pending") {
        return AppIcon::construction;
    }
    if (state == u"locked") {
        return AppIcon::lock;
    }
    return AppIcon::tableRestaurant;
}

QColor posTableStateColor(const QWidget* widget, const QString& state)
{
    const ThemeColors& colors = ThemeColors::of(widget);
    if (state == u"available") {
        return QColor(0x05, 0x96, 0x69);
    }
    if (state == u"occupied") {
        return colors.primary;
    }
    if (state == u"billing_pending") {
        return QColor(0xD9, 0x77, 0x06);
    }
    if (state == u"ready_to_free") {
        return QColor(0x02, 0x84, 0xC7);
    }
    if (state == u"cleaning_pending") {
        return QColor(0x7C, 0x3A, 0xED);
    }
    if (state == u"locked") {
        return colors.error;
    }
    return colors.onSurfaceVariant;
}

QString posTableFilterLabel(const AppTranslations& texts, PosTableStatusFilter filter)
{
    return filter == PosTableStatusFilter::all ? texts.t("common.all", "All")
                                               : posTableStateLabel(texts, posTableFilterState(filter));
}

QString posTableSortLabel(const AppTranslations& texts, PosTableSort sort)
{
    switch (sort) {
    case PosTableSort::recommended:
        return texts.t("pos.table.sort.recommended", "Recommended");
    case PosTableSort::nameAscending:
        return QStringLiteral("Table name A-Z");
    case PosTableSort::nameDescending:
        return QStringLiteral("Table name Z-A");
    case PosTableSort::seatsAscending:
        return QStringLiteral("Seats: low to high");
    case PosTableSort::seatsDescending:
        return QStringLiteral("Seats: high to low");
    case PosTableSort::areaAscending:
        return QStringLiteral("Area name");
    case PosTableSort::status:
        return QStringLiteral("Status");
    }
    return {};
}

QString posTableReason(const AppTranslations& texts, const PosTablePickerEntry& entry)
{
    if (entry.isCurrentTable && !entry.isLockedByOther) {
        return texts.t("pos.table.current_edit", "Current table for this order");
    }
    if (entry.isLockedByOther) {
        return texts.t("tables.locked_by.short", "Locked by {name}")
            .replace(u"{name}"_qs, entry.lockOwner.value_or(QStringLiteral("another user")));
    }
    const QString& state = entry.table.operationalState;
    if (state == u"available") {
        return texts.t("pos.table.tap_select", "Tap to select");
    }
    if (state == u"occupied") {
        return QStringLiteral("Active customer session");
    }
    if (state == u"billing_pending") {
        return QStringLiteral("Payment is still pending");
    }
    if (state == u"ready_to_free") {
        return QStringLiteral("Paid; table must be marked free");
    }
    if (state == u"cleaning_pending") {
        return QStringLiteral("Waiting for cleaning");
    }
    return QStringLiteral("Unavailable for a new order");
}

QString posAreaSubtitle(const AppTranslations& texts, const DiningArea& area)
{
    const PosAreaSummary summary = PosAreaSummary::of(area);
    QStringList parts;
    if (area.floor && !area.floor->trimmed().isEmpty()) {
        parts.append(u"Floor " + *area.floor);
    }
    parts.append(QStringLiteral("%1/%2 tables available").arg(summary.available).arg(summary.total));
    parts.append(QStringLiteral("%1 seats available").arg(summary.availableSeats));
    if (summary.billing > 0) {
        parts.append(QStringLiteral("%1 billing").arg(summary.billing));
    }
    if (summary.cleaning > 0) {
        parts.append(QStringLiteral("%1 cleaning").arg(summary.cleaning));
    }
    parts.append(area.isActive ? texts.t("status.active", "Active") : texts.t("status.inactive", "Inactive"));
    return parts.join(QStringLiteral(" - "));
}

} // namespace dovrenta
