#pragma once

#include "features/pos/data/pos_records.h"

namespace dovrenta {

// The records of a kitchen order ticket as the service sends them. Each
// fromJson takes any JSON value and never fails.

// One line of a ticket.
struct KotItem {
    QString name;
    std::optional<QString> portionName;
    qint64 quantity = 1;
    qint64 divisionCount = 1;
    QList<qint64> seatNumbers;
    std::optional<QString> notes; // trimmed; none when blank
    std::optional<QDateTime> preparedAt;
    std::optional<QString> preparedBy;
    std::optional<QString> preparedByName;
    // When the POS took the line off its order after the ticket went out: not to be prepared.
    std::optional<QDateTime> voidedAt;

    static KotItem fromJson(const Json& value);
    QString displayName() const { return itemDisplayName(name, portionName); }
    // Ticked off by the kitchen.
    bool isPrepared() const { return preparedAt || preparedBy; }

    bool operator==(const KotItem&) const = default;
};

// The order a ticket belongs to.
struct KotOrder {
    QString id;
    QString orderNumber;
    QString orderType;
    std::optional<DiningTable> table;
    std::optional<DiningArea> area; // without its tables

    static KotOrder fromJson(const Json& value);

    bool operator==(const KotOrder&) const = default;
};

struct KotTicket {
    // The most copies of one ticket a kitchen may print.
    static constexpr qint64 maxPrintCopies = 10;

    QString id;
    QString kotNumber;
    QString station = QStringLiteral("main_kitchen");
    QString status = QStringLiteral("new"); // "new", "preparing", "ready", "served" or the service's own
    QList<KotItem> items;
    std::optional<KotOrder> order;
    std::optional<QString> assignedChefName;
    std::optional<QString> acceptedByName;
    std::optional<QString> readyByName;
    std::optional<QString> servedByName;
    std::optional<QDateTime> printedAt;
    std::optional<QString> printError; // why its last print failed, as the service keeps it
    std::optional<QString> kitchenId;
    std::optional<QString> kitchenLabel; // the kitchen's label, else its name
    qint64 printCopies = 1; // as the kitchen says; the printing makes 1 to maxPrintCopies
    bool autoPrint = false; // true only when the kitchen says "auto_print_kot": true

    static KotTicket fromJson(const Json& value);
    bool isComplete() const { return status == u"served"; }
    // Every line of it was voided: the kitchen has nothing left to prepare.
    bool hasNothingToPrepare() const;
    // Its last print failed and it has not printed since.
    bool hasFailedPrint() const { return printError && !printedAt; }
    // The lines to prepare (those not voided), and how many of them are checked.
    qsizetype itemsToPrepareCount() const;
    qsizetype preparedItemCount() const;

    bool operator==(const KotTicket&) const = default;
};

} // namespace dovrenta
