#pragma once

#include "core/utils/bill_pricing.h"
#include "core/utils/json.h"
#include "core/utils/listed_records.h"

#include <QList>
#include <QString>

#include <optional>

namespace dovrenta {

// The records in which the point of sale receives the service's data. Every
// fromJson takes any JSON value and never fails: a missing, null or oddly
// typed value falls back to the field's default.

// The bounds of what the POS takes: those of a bill's lines and amounts
// (bill_pricing.h), and a table has at most maxTableSeats seats. The readers
// bound what the service sends to them.
inline constexpr qint64 maxTableSeats = 1000;

// The order mode of the POS, in the order the mode control shows them.
enum class PosOrderType { eatIn, takeaway, delivery };

// "eat_in", "takeaway" or "delivery".
QString posOrderTypeWireValue(PosOrderType type);
// The type whose wire value equals `text` exactly; eat-in for anything else.
PosOrderType posOrderTypeFromWire(const QString& text);
// "Dine-in", "Takeaway" or "Delivery", as the mode choice shows them.
QString posOrderTypeLabel(PosOrderType type);

// The seat numbers of a line: "seat_numbers" when it is a list (readable
// entries only, order and repeats kept), else the single "seat_number".
QList<qint64> readSeatNumbers(const Json& line);

// `name`, with " - " and the portion unless the portion is blank or "full" in any case.
QString itemDisplayName(const QString& name, const std::optional<QString>& portionName);

// One line of a cart or of an order.
struct PosCartItem {
    QString localId; // the cart's own id of the line; empty when read from an order
    std::optional<QString> id;
    std::optional<QString> status;
    std::optional<QString> catalogItemId;
    std::optional<QString> kitchenId;
    std::optional<QString> kitchenName;
    QString name;
    std::optional<QString> portionId;
    std::optional<QString> portionName;
    double unitPrice = 0;
    qint64 quantity = 1;
    qint64 divisionCount = 1;
    QList<qint64> seatNumbers;
    std::optional<QString> notes;
    bool showNotes = false;

    static PosCartItem fromJson(const Json& value);
    // The line as an order body sends it; keys without a value are left out.
    Json toJson() const;

    // What a copy changes; a field left unset keeps its value.
    struct Changes {
        std::optional<qint64> quantity;
        std::optional<qint64> divisionCount;
        std::optional<QString> notes;
        bool clearNotes = false; // removes the note whatever `notes` says
        std::optional<bool> showNotes;
        std::optional<QString> localId;
    };
    PosCartItem copyWith(const Changes& changes) const;

    bool isPrepared() const { return status == u"prepared"; }
    // On a kitchen ticket: a line of the service that no longer waits to be sent.
    bool isSentToKitchen() const { return id.has_value() && status != u"pending"; }
    std::optional<qint64> seatNumber() const;
    // The name, with " - " and the portion unless the portion is blank or "full".
    QString displayName() const;

    bool operator==(const PosCartItem&) const = default;
};

// Unit price times quantity, in paise; divisions do not count. None when a
// price could not be read: a sum with it is unknown too.
std::optional<qint64> cartLineTotalPaise(const PosCartItem& line);
std::optional<qint64> cartSubtotalPaise(const QList<PosCartItem>& lines);

struct DiningTable {
    QString id;
    QString diningAreaId;
    QString name = QStringLiteral("Table");
    qint64 seatCount = 4;
    QString status = QStringLiteral("free"); // "free", "occupied", "billed", "needs_cleaning"
    bool isActive = true;
    qint64 sortOrder = 0;
    // "available", "occupied", "billing_pending", "ready_to_free", "cleaning_pending" or another value.
    QString operationalState = QStringLiteral("available");

    static DiningTable fromJson(const Json& value);
    // Whether a new order can take the table.
    bool isAvailable() const;

    bool operator==(const DiningTable&) const = default;
};

struct DiningArea {
    QString id;
    QString name = QStringLiteral("Area");
    std::optional<QString> floor;
    bool isActive = true;
    qint64 sortOrder = 0;
    QList<DiningTable> tables;

    static DiningArea fromJson(const Json& value);

    bool operator==(const DiningArea&) const = default;
};

struct TaxProfile {
    QString id;
    // Per cent of a bill's subtotal; 0 when the service sends none or one outside 0 to 100.
    double rate = 0;

    static TaxProfile fromJson(const Json& value);

    bool operator==(const TaxProfile&) const = default;
};

// The open cash shift.
struct PosShift {
    QString id;
    QString status = QStringLiteral("open");
    double openingCash = 0;

    static PosShift fromJson(const Json& value);

    bool operator==(const PosShift&) const = default;
};

// A lock that one POS session holds on a table.
struct PosTableLock {
    QString id;
    QString diningTableId;
    QString lockedByName;
    std::optional<QString> lockedByEmployeeCode;
    std::optional<QString> ownerLabel;
    std::optional<QString> sessionId;

    static PosTableLock fromJson(const Json& value);
    // The owner label, else "Name (EMP-<code>)", else the name (empty when the lock names no one).
    QString displayOwner() const;

    bool operator==(const PosTableLock&) const = default;
};

// The POS start-up data.
struct PosBootstrap {
    QList<DiningArea> areas;
    QList<TaxProfile> taxProfiles;
    QList<PosTableLock> tableLocks;
    std::optional<PosShift> activeShift;

    static PosBootstrap fromJson(const Json& value);

    bool operator==(const PosBootstrap&) const = default;
};

// An order as the POS service returns it.
struct PosOrder {
    QString id;
    QString orderNumber;
    QString orderType; // the wire value of a PosOrderType
    std::optional<QString> customerId;
    std::optional<QString> customerName;
    std::optional<QString> customerPhone;
    std::optional<QString> customerLocationId;
    std::optional<QString> deliveryAddress;
    std::optional<QString> googleMapsLink;
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<QString> notes;
    std::optional<QString> orderSource;
    std::optional<QString> publicUrl;
    std::optional<QString> diningTableId;
    std::optional<QString> diningAreaId;
    std::optional<DiningTable> table;
    double grandTotal = 0;
    double taxTotal = 0;
    QList<PosCartItem> items;

    static PosOrder fromJson(const Json& value);

    bool operator==(const PosOrder&) const = default;
};

// Each element of `value` read by R::fromJson; anything but a list gives none.
template <class R> QList<R> readRecordList(const Json& value)
{
    QList<R> records;
    if (value.is_array()) {
        records.reserve(qsizetype(value.size()));
        for (const Json& element : value) {
            records.append(R::fromJson(element));
        }
    }
    return records;
}

} // namespace dovrenta
