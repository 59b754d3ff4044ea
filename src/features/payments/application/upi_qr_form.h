#pragma once

#include "features/orders/data/delivery_order.h"
#include "features/payments/data/payment_settings.h"
#include "features/pos/data/pos_bill_records.h"

#include <QString>

#include <optional>

namespace dovrenta {

// One UPI account: its address and the payee name shown to the payer.
struct UpiAccount {
    QString upiId;
    QString payeeName;
};

// Both fields of the store's account are filled in.
bool storeUpiConfigured(const PaymentSettings& settings);

// The store's account when it is configured and preferred, else the personal
// one: an address and a payee name always of one and the same account.
UpiAccount upiAccount(const PaymentSettings& settings, bool preferStore = true);

// What a UPI QR sheet holds: the account chosen (the store's or the signed-in
// user's own) and the amount as typed. The link always pairs the address and
// the payee name of one and the same account.
class UpiQrForm {
public:
    // `note` is the payment note (as "Bill B-12"); the amount field starts at `startPaise`.
    UpiQrForm(PaymentSettings settings, QString note, qint64 startPaise);

    // Both store fields are filled in; only then can the store account be chosen.
    bool storeConfigured() const;
    bool usingStore() const { return storeConfigured() && useStore_; }
    void chooseStore(bool useStore) { useStore_ = useStore; }

    const QString& amountText() const { return amountText_; }
    void setAmountText(const QString& text) { amountText_ = text; }

    // The store account when it is configured and chosen, else the personal one.
    UpiAccount account() const;
    // None unless the account has an address and a payee name and the amount is above 0.
    std::optional<QString> link() const;

private:
    PaymentSettings settings_;
    QString note_;
    QString amountText_;
    bool useStore_ = true;
};

// The QR form of a bill: the note "Bill " and its number, the amount starting
// at the balance due, or at the grand total when nothing is due.
UpiQrForm billQrForm(const PosBill& bill, PaymentSettings settings);

// The QR form of an order: the note "Order " and its number, the amount
// starting at the amount due (the order amount less what was paid).
UpiQrForm orderQrForm(const DeliveryOrder& order, PaymentSettings settings);

} // namespace dovrenta
