#pragma once

#include "features/pos/data/pos_records.h"

namespace dovrenta {

// The records of a kitchen order ticket, as far as printing reads them. Each
// fromJson takes any JSON value and never fails.

// One line of a ticket.
struct KotItem {
    QString name;
    std::optional<QString> portionName;
    qint64 quantity = 1;
    qint64 divisionCount = 1;
    QList<qint64> seatNumbers;
    std::optional<QString> notes; // trimmed; none when blank

    static KotItem fromJson(const Json& value);
    QString displayName() const { return itemDisplayName(name, portionName); }

    bool operator==(const KotItem&) const = default;
};

// The order a ticket belongs to.
struct KotOrder {
    QString orderNumber;
    QString orderType;
    std::optional<DiningTable> table;
    std::optional<DiningArea> area; // without its tables

    static KotOrder fromJson(const Json& value);

    bool operator==(const KotOrder&) const = default;
};

struct KotTicket {
    QString kotNumber;
    QString station = QStringLiteral("main_kitchen");
    QList<KotItem> items;
    std::optional<KotOrder> order;
    std::optional<QString> assignedChefName;
    std::optional<QString> acceptedByName;

    static KotTicket fromJson(const Json& value);

    bool operator==(const KotTicket&) const = default;
};

} // namespace dovrenta
