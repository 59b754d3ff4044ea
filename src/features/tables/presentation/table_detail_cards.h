#pragma once

#include "core/localization/app_translations.h"
#include "features/pos/data/pos_bill_records.h"

#include <QWidget>

#include <functional>

namespace dovrenta {

// What the cards of a table's details do when pressed; an order shows no
// "Edit order" without `editOrder`.
struct TableDetailHandlers {
    std::function<void()> showQr;
    std::function<void()> copyLink;
    std::function<void(const PosOrder&)> editOrder;
    std::function<void(const PosBill&)> openBill;
};

// The cards of a table's details screen.
namespace table_cards {

// The table's name, area and seats, its status, the three figures and the
// banner of whoever takes an order at it.
QWidget* summary(const AppTranslations& texts, const PosTableDetails& details);
// The table's link as a QR code and text, with Show QR and Copy.
QWidget* qr(const AppTranslations& texts, const QString& link, const TableDetailHandlers& handlers);
// The active orders with their lines and totals (shownOrderTotal), each with
// "Edit order" where it may be edited.
QWidget* orders(
    const AppTranslations& texts, const PosTableDetails& details, const TableDetailHandlers& handlers);
// The bills, each opening its own screen.
QWidget* bills(
    const AppTranslations& texts, const QList<PosBill>& bills, const TableDetailHandlers& handlers);

} // namespace table_cards

} // namespace dovrenta
