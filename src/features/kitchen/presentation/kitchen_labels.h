#pragma once

#include "core/localization/app_translations.h"
#include "features/auth/data/app_user.h"
#include "features/pos/data/kot_ticket.h"

#include <QStringList>

#include <optional>

namespace dovrenta {

// The ticket actions of the board a member may take; all off with nobody signed in.
struct KitchenPermissions {
    bool mayAccept = false;
    bool mayMarkReady = false;
    bool mayAssignChef = false;
    bool mayPrint = false;
    bool mayHandOff = false;

    static KitchenPermissions of(const std::optional<AppUser>& user);

    bool operator==(const KitchenPermissions&) const = default;
};

// What the board shows: a status ("all" or one status), a station ("all" or
// one by its shown name: "main_kitchen" and "Main Kitchen" are one kitchen)
// and whether served tickets are shown.
struct KitchenFilter {
    QString status = QStringLiteral("all");
    QString station = QStringLiteral("all");
    bool showHistory = false;

    bool passes(const KotTicket& ticket) const;
};

// The statuses of the board's columns and filter chips, in order.
inline const QStringList kitchenColumnStatuses { QStringLiteral("new"), QStringLiteral("preparing"),
    QStringLiteral("ready") };
inline const QStringList kitchenFilterStatuses { QStringLiteral("all"), QStringLiteral("new"),
    QStringLiteral("preparing"), QStringLiteral("ready"), QStringLiteral("served") };

// "All", "New", "Preparing", "Ready", "Served"; any other status with its "_" as spaces.
QString kitchenStatusLabel(const AppTranslations& texts, const QString& status);
// main_kitchen reads "Main Kitchen".
QString kitchenStationLabel(const QString& station);
// "Picked up" for takeaway, "Packed" for delivery, "Served" otherwise.
QString kitchenHandoffLabel(const AppTranslations& texts, const KotTicket& ticket);
// The stations of all tickets by their shown names (kitchenStationLabel),
// without blanks and duplicates, sorted.
QStringList kitchenStations(const QList<KotTicket>& tickets);
// "Voided: ..." for a line taken off its order, "Divide {count}", "Seats
// {seats}" and "Notes: {notes}" as far as they apply.
QStringList kotItemDetailLines(const AppTranslations& texts, const KotItem& item);

} // namespace dovrenta
