#pragma once

#include "core/localization/app_translations.h"
#include "features/payments/application/bill_actions.h"
#include "features/pos/data/pos_bill_records.h"

#include <QLabel>
#include <QWidget>

#include <functional>

namespace dovrenta {

// What the cards of a bill's screen do when their buttons are pressed.
struct BillCardHandlers {
    std::function<void()> viewInvoice;
    std::function<void()> printInvoice;
    std::function<void()> shareInvoice;
    std::function<void(const PosBillPayment&)> editPayment;
    std::function<void(const PosBillPayment&)> deletePayment;
    std::function<void()> addPayment;
    std::function<void()> editInPos;
    std::function<void()> printReceipt;
    std::function<void()> markTableFree;
    std::function<void()> discard;
    std::function<void()> newOrder;
};

// The cards of a bill's screen, each built for one state of the bill.
namespace bill_cards {

// One figure of a bill: its label over the amount (moneyText), which never wraps.
QWidget* figure(const AppTranslations& texts, const QString& label, double amount, const char* objectName);
// The bill's status `text` as a chip, in the error colour once the bill is discarded.
QLabel* statusChip(const QString& text, const QString& status);

// The bill number with its status, the order, and the five figures.
QWidget* summary(const AppTranslations& texts, const PosBill& bill);
// The public invoice address with View, Print invoice and WhatsApp (enabled
// only with a valid mobile number to send it to).
QWidget* invoice(
    const AppTranslations& texts, const PosBill& bill, bool canShare, const BillCardHandlers& handlers);
// The payments collected, with Edit and Delete on each when `changePayments`.
QWidget* paymentHistory(
    const AppTranslations& texts, const PosBill& bill, bool changePayments, const BillCardHandlers& handlers);
// The bill's actions: one under the other when `compact`, else wrapping in rows.
QWidget* actions(
    const AppTranslations& texts, const BillActions& actions, bool compact, const BillCardHandlers& handlers);

} // namespace bill_cards

} // namespace dovrenta
