#pragma once

#include "core/utils/json.h"

#include <QString>

#include <optional>

namespace dovrenta {

// The UPI accounts money can be collected into: the store's and the signed-in
// staff member's own. Every field is a trimmed, non-empty text or none.
struct PaymentSettings {
    std::optional<QString> storeUpiId;
    std::optional<QString> storeUpiPayeeName;
    std::optional<QString> personalUpiId;
    std::optional<QString> personalUpiPayeeName;

    // The fields a copy replaces; a field left as none keeps its value.
    struct Changes {
        std::optional<QString> storeUpiId;
        std::optional<QString> storeUpiPayeeName;
        std::optional<QString> personalUpiId;
        std::optional<QString> personalUpiPayeeName;
    };

    // Null reads as the empty settings; the personal fields fall back to
    // "upi_id" and "upi_payee_name" when their own keys are absent or null.
    // Throws FormatError for a value that is neither an object nor null.
    static PaymentSettings fromJson(const Json& value);
    // All four keys, none as null.
    Json toJson() const;
    PaymentSettings copyWith(const Changes& changes) const;

    bool operator==(const PaymentSettings&) const = default;
};

// The UPI payment link that payment sheets show as a QR code:
// "upi://pay?pa=<id>&pn=<payee>&am=<amount, two decimals>&cu=INR&tn=<note>",
// each value encoded as a query component (a space as "+"); a key whose value
// is empty is written alone.
QString buildUpiUri(const QString& note, const QString& payeeName, const QString& upiId, double amount);

} // namespace dovrenta
