/*
 * Turns table states, filters, sort orders, dining areas and order modes into the text, icons and
 * colours the table and area pickers show. The functions hold no state: each takes the
 * translations or the widget it needs, so a caller asks again after a change of language or theme.
 * Label, icon and colour share one lookup by state string, and filter labels go through the state
 * label, so a filter and the tiles it selects use the same word.
 */
#include "features/pos/presentation/pos_picker_texts.h"

#include "core/localization/app_translations.h"
#include "shared/theme/theme_colors.h"

namespace dovrenta {

namespace {

// How the picker shows a state it knows; the others are shown as they come.
struct StateLook {
    // Compared whole and case-sensitively, so it must match the state string exactly.
    const char* state;
    const char* key;
    const char* label;
    AppIcon icon;
    QColor color; // invalid: a colour of the theme
};

// Occupied and locked carry no colour because posTableStateColor answers for them before it looks
// here; inactive carries none and so ends at that function's neutral colour.
const StateLook stateLooks[] {
    { "available", "table.state.available", "Available", AppIcon::calendar, QColor(0x05, 0x96, 0x69) },
    { "occupied", "table.state.occupied", "Occupied", AppIcon::groups, {} },
    { "billing_pending", "table.state.billing_pending", "Billing", AppIcon::receiptLong,
        QColor(0xD9, 0x77, 0x06) },
    { "ready_to_free", "table.state.ready_to_free", "Ready to free", AppIcon::wallet,
        QColor(0x02, 0x84, 0xC7) },
    { "cleaning_pending", "table.state.cleaning_pending", "Cleaning", AppIcon::construction,
        QColor(0x7C, 0x3A, 0xED) },
    { "locked", "table.state.locked", "Locked", AppIcon::lock, {} },
    { "inactive", "status.inactive", "Inactive", AppIcon::tableRestaurant, {} },
};

// The pointer refers to the static table and stays valid; null means the state is not listed, and
// each caller has its own fallback for that.
const StateLook* lookOf(const QString& state)
{
    for (const StateLook& look : stateLooks) {
        if (state == QLatin1String(look.state)) {
            return &look;
        }
    }
    return nullptr;
}

} // namespace

QString posTableStateLabel(const AppTranslations& texts, const QString& state)
{
    const StateLook* look = lookOf(state);
    // An unlisted state is still readable: "on_hold" becomes "on hold". The copy is needed because
    // replace() changes the string in place.
    return look ? texts.t(look->key, look->label) : QString(state).replace(u'_', u' ');
}

AppIcon posTableStateIcon(const QString& state)
{
    const StateLook* look = lookOf(state);
    return look ? look->icon : AppIcon::tableRestaurant;
}

QColor posTableStateColor(const QWidget* widget, const QString& state)
{
    // Read on each call, so the theme colours follow the widget's current theme; the fixed colours
    // of the table do not.
    const ThemeColors& colors = ThemeColors::of(widget);
    if (state == u"occupied") {
        return colors.primary;
    }
    if (state == u"locked") {
        return colors.error;
    }
    const StateLook* look = lookOf(state);
    // Both an unlisted state and a listed one without a colour, such as inactive, end at
    // onSurfaceVariant.
    return look && look->color.isValid() ? look->color : colors.onSurfaceVariant;
}

QString posTableFilterLabel(const AppTranslations& texts, PosTableStatusFilter filter)
{
    // "All" stands for no single state, so it is answered before the filter is turned into one.
    return filter == PosTableStatusFilter::all ? texts.t("common.all", "All")
                                               : posTableStateLabel(texts, posTableFilterState(filter));
}

QString posTableSortLabel(const AppTranslations& texts, PosTableSort sort)
{
    switch (sort) {
    case PosTableSort::recommended:
        return texts.t("pos.table.sort.recommended", "Recommended");
    case PosTableSort::nameAscending:
        return texts.t("pos.table.sort.name_ascending", "Table name A-Z");
    case PosTableSort::nameDescending:
        return texts.t("pos.table.sort.name_descending", "Table name Z-A");
    case PosTableSort::seatsAscending:
        return texts.t("pos.table.sort.seats_ascending", "Seats: low to high");
    case PosTableSort::seatsDescending:
        return texts.t("pos.table.sort.seats_descending", "Seats: high to low");
    case PosTableSort::areaAscending:
        return texts.t("pos.table.sort.area", "Area name");
    case PosTableSort::status:
        return texts.t("common.status", "Status");
    }
    // Reached only by a value that has no case above; the label is then empty.
    return {};
}

QString posTableReason(const AppTranslations& texts, const PosTablePickerEntry& entry)
{
    // The order of the checks matters. A lock held by someone else outranks both the note that
    // this is the order's own table and the table's state, so an available table that another user
    // holds reads as locked, not as "Tap to select".
    if (entry.isCurrentTable && !entry.isLockedByOther) {
        return texts.t("pos.table.current_edit", "Current table for this order");
    }
    if (entry.isLockedByOther) {
        // A lock without an owner passes an empty name, which tableLockText words as held by
        // another user.
        return tableLockText(
            texts, entry.lockOwner.value_or(QString()), "tables.locked_by.short", "Locked by {name}");
    }
    const QString& state = entry.table.operationalState;
    if (state == u"available") {
        return texts.t("pos.table.tap_select", "Tap to select");
    }
    static const struct {
        const char* state;
        const char* key;
        const char* reason;
    } reasons[] {
        { "occupied", "pos.table.reason.occupied", "Active customer session" },
        { "billing_pending", "pos.table.reason.billing_pending", "Payment is still pending" },
        { "ready_to_free", "pos.table.reason.ready_to_free", "Paid; table must be marked free" },
        { "cleaning_pending", "pos.table.reason.cleaning_pending", "Waiting for cleaning" },
    };
    for (const auto& known : reasons) {
        if (state == QLatin1String(known.state)) {
            return texts.t(known.key, known.reason);
        }
    }
    // Takes every state not handled above, "inactive" among them.
    return texts.t("pos.table.reason.unavailable", "Unavailable for a new order");
}

QString tableLockText(
    const AppTranslations& texts, const QString& owner, const char* key, const char* english)
{
    // Trimming first makes an owner of only spaces count as no owner. With the English "Locked by
    // {name}", the owner " Till 2 " gives "Locked by Till 2".
    const QString name = owner.trimmed();
    return name.isEmpty() ? texts.t("tables.locked_by.someone", "Locked by another user")
                          : texts.t(key, english).replace(u"{name}"_qs, name);
}

QString posTableSummary(const AppTranslations& texts, const PosTablePickerEntry& entry)
{
    return entry.areaName + QStringLiteral(" - ")
        + texts.plural("tables.seats_count", entry.table.seatCount, "{count} seat", "{count} seats");
}

// Joins the parts that apply, for example "Floor 2 - 3/10 tables available - 24 seats available -
// 1 billing - Active".
QString posAreaSubtitle(const AppTranslations& texts, const DiningArea& area)
{
    const PosAreaSummary summary = PosAreaSummary::of(area);
    QStringList parts;
    const auto counted = [&texts](const char* key, const char* english, qint64 count) {
        return texts.t(key, english).replace(QStringLiteral("{count}"), QString::number(count));
    };
    // A missing or blank floor adds no part, so the line never starts with a bare "Floor".
    if (area.floor && !area.floor->trimmed().isEmpty()) {
        parts.append(
            texts.t("tables.floor", "Floor {floor}").replace(QStringLiteral("{floor}"), *area.floor));
    }
    parts.append(texts.t("pos.area.tables_available", "{available}/{total} tables available")
                     .replace(QStringLiteral("{available}"), QString::number(summary.available))
                     .replace(QStringLiteral("{total}"), QString::number(summary.total)));
    parts.append(counted("pos.area.seats_available", "{count} seats available", summary.availableSeats));
    // Billing and cleaning appear only when there are some, while the free tables and seats above
    // are shown even at zero, since that is what the choice of an area depends on.
    if (summary.billing > 0) {
        parts.append(counted("pos.area.billing", "{count} billing", summary.billing));
    }
    if (summary.cleaning > 0) {
        parts.append(counted("pos.area.cleaning", "{count} cleaning", summary.cleaning));
    }
    parts.append(area.isActive ? texts.t("status.active", "Active") : texts.t("status.inactive", "Inactive"));
    return parts.join(QStringLiteral(" - "));
}

QString posOrderModeText(const AppTranslations& texts, PosOrderType type)
{
    // The key is built from the type's wire value, so a new order type needs a translation under
    // that same value; the type's own label goes along as the default text.
    return texts.t(u"pos.order_mode." + posOrderTypeWireValue(type), posOrderTypeLabel(type));
}

} // namespace dovrenta
