#include "features/kitchen/presentation/kitchen_labels.h"

#include <algorithm>

namespace dovrenta {

namespace {

// Each "_"-separated part with its first character upper-cased, empty parts dropped.
QString words(const QString& text)
{
    QStringList parts = text.split(u'_', Qt::SkipEmptyParts);
    for (QString& part : parts) {
        part[0] = part[0].toUpper();
    }
    return parts.join(u' ');
}

} // namespace

KitchenPermissions KitchenPermissions::of(const std::optional<AppUser>& user)
{
    if (!user) {
        return {};
    }
    return { .mayAccept = user->hasAnyPermission(
                 { QStringLiteral("kitchen.accept_kot"), QStringLiteral("kitchen.self_assign") }),
        .mayMarkReady = user->hasPermission(QStringLiteral("kitchen.mark_ready")),
        .mayAssignChef = user->hasPermission(QStringLiteral("kitchen.assign_chef")),
        .mayPrint = user->hasPermission(QStringLiteral("kitchen.print_kot")),
        .mayHandOff = user->hasPermission(QStringLiteral("kitchen.handoff")) };
}

bool KitchenFilter::passes(const KotTicket& ticket) const
{
    // A ticket whose every line was voided has left the kitchen's work: only its history shows it.
    const bool done = ticket.isComplete() || ticket.hasNothingToPrepare();
    return (showHistory || !done) && (status == u"all" || status == ticket.status)
        && (station == u"all" || station == kitchenStationLabel(ticket.station));
}

QString kitchenStatusLabel(const AppTranslations& texts, const QString& status)
{
    static const QHash<QString, QString> known { { QStringLiteral("all"), QStringLiteral("All") },
        { QStringLiteral("new"), QStringLiteral("New") },
        { QStringLiteral("preparing"), QStringLiteral("Preparing") },
        { QStringLiteral("ready"), QStringLiteral("Ready") },
        { QStringLiteral("served"), QStringLiteral("Served") } };
    const auto english = known.constFind(status);
    if (english == known.cend()) {
        return QString(status).replace(u'_', u' ');
    }
    return texts.t(u"kitchen.status." + status, *english);
}

QString kitchenStationLabel(const QString& station)
{
    return words(station);
}

QString kitchenHandoffLabel(const AppTranslations& texts, const KotTicket& ticket)
{
    const QString type = ticket.order ? ticket.order->orderType : QString();
    if (type == u"takeaway") {
        return texts.t("kitchen.handoff.picked_up", "Picked up");
    }
    if (type == u"delivery") {
        return texts.t("kitchen.handoff.packed", "Packed");
    }
    return texts.t("kitchen.handoff.served", "Served");
}

QStringList kitchenStations(const QList<KotTicket>& tickets)
{
    QStringList stations;
    for (const KotTicket& ticket : tickets) {
        const QString station = kitchenStationLabel(ticket.station).trimmed();
        if (!station.isEmpty() && !stations.contains(station)) {
            stations.append(station);
        }
    }
    std::sort(stations.begin(), stations.end());
    return stations;
}

QStringList kotItemDetailLines(const AppTranslations& texts, const KotItem& item)
{
    QStringList lines;
    if (item.voidedAt) {
        lines.append(texts.t("kitchen.item.voided", "Voided: removed from the order, do not prepare"));
    }
    if (item.divisionCount > 1) {
        lines.append(texts.t("kitchen.item.divide", "Divide {count}")
                         .replace(QStringLiteral("{count}"), QString::number(item.divisionCount)));
    }
    if (!item.seatNumbers.isEmpty()) {
        QStringList seats;
        for (const qint64 seat : item.seatNumbers) {
            seats.append(QString::number(seat));
        }
        lines.append(texts.t("kitchen.item.seats", "Seats {seats}")
                         .replace(QStringLiteral("{seats}"), seats.join(QStringLiteral(", "))));
    }
    if (item.notes) {
        lines.append(
            texts.t("kitchen.item.notes", "Notes: {notes}").replace(QStringLiteral("{notes}"), *item.notes));
    }
    return lines;
}

} // namespace dovrenta
