#pragma once

#include "features/catalogue/data/catalog_models.h"
#include "features/pos/application/pos_interactions.h"
#include "features/pos/data/bill_settlement.h"
#include "features/pos/data/pos_bill_records.h"
#include "features/printing/data/print_preferences.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace dovrenta {

struct PosEntryForm;
struct PosScreenView;
struct PosState;

// The cart lines shown under one name: the lines whose names are equal
// ignoring letter case, in cart order, under the first line's name as written.
struct CartItemGroup {
    QString name;
    QList<PosCartItem> items;

    // Unit price times quantity over the lines, in paise (cartSubtotalPaise).
    std::optional<qint64> totalPaise() const;

    bool operator==(const CartItemGroup&) const = default;
};

// The groups of `lines` in the order of each group's first line. Names are
// compared in lower case and nothing else: "Tea " and "Tea" stay apart.
QList<CartItemGroup> groupCartItems(const QList<PosCartItem>& lines);

// What a cart line lets the user change.
struct PosCartLineRules {
    // The stepper: off while a bill is under review or the table is held elsewhere.
    bool stepperEnabled = false;
    // The remarks editor has something to edit: a line not prepared yet, or a
    // prepared one whose change the user confirmed.
    bool remarksEditable = false;
    // The divide field is shown (else a "Divide n" chip when n > 1).
    bool divideEditable = false;
    // The remarks toggle and editor: off only while the table is held elsewhere.
    bool remarksEnabled = false;
    // The remarks editor is shown.
    bool showsRemarks = false;

    bool operator==(const PosCartLineRules&) const = default;
};

PosCartLineRules cartLineRules(const PosCartItem& line, bool entryLocked, bool lockedByOther,
    const QSet<QString>& unlockedPreparedLines);

// The divide count typed in a line's field: none for 0 (ignored), 1 for a
// text that is not a whole number.
std::optional<qint64> typedDivisionCount(const QString& text);

// The portion field of the entry form.
struct PosPortionField {
    // The chosen portion among the item's active ones.
    std::optional<CatalogItemPortion> selected;
    bool enabled = false;
    // The key and English text of the hint shown while no portion is chosen.
    QString hintKey;
    QString hintEnglish;
};

PosPortionField portionField(const PosEntryForm& entry, bool entryLocked);

// A bill that can still take a payment: not settled, not discarded, its money known.
bool isPayableBill(const PosBill& bill);
// Whether a bill is neither settled (nor known to be) nor discarded.
bool hasUnsettledBills(const QList<PosBill>& bills);
// The bill "Pay" settles: the bill under review, else the last bill, else the
// first of the table's bills, whichever is first payable.
std::optional<PosBill> payTarget(const std::optional<PosBill>& underReview,
    const std::optional<PosBill>& lastBill, const QList<PosBill>& tableBills);

// Whether payments on the bill wait for their answer, which holds back any other payment on it.
bool hasUnansweredPayment(const PosState& state, const QString& billId);
// What the till says of a bill whose payments wait for their answer.
PosText unansweredPaymentText();

// Whether "Pay" sends the cart first: it holds lines the service does not have
// (no bill is under review). The bill Pay settles is then the order's bill as
// the service answers it after the send.
bool paySendsCartFirst(const PosState& state);

// Whether "Pay" bills the current order first: it has no bill left to pay
// (its bill was discarded, or billing it failed) and the cart holds what the
// service has of it.
bool billsOrderBeforePay(const PosState& state);

// What the bill actions card shows and allows.
struct PosBillCardRules {
    enum class LockNotice { none, lockedElsewhere, syncPending };

    // The cart's subtotal; none when a line's price could not be read.
    std::optional<qint64> subtotalPaise = 0;
    // The total of the bill under review (none when it could not be read);
    // else what the cart's bill will total: its lines with the tax of the
    // POS's tax profile, to the rupee.
    std::optional<qint64> estimatedTotalPaise = 0;
    bool openShiftEnabled = false;
    LockNotice lockNotice = LockNotice::none;
    // "Update KOT" instead of "Send KOT".
    bool updatesOrder = false;
    bool kotEnabled = false;
    std::optional<PosBill> payTarget;
    bool payEnabled = false;
    // A payment of a bill shown whose answer did not come, and the number of
    // its bill: the notice that it may have gone through, with the button
    // that learns its outcome.
    std::optional<UnansweredPayment> unanswered;
    QString unansweredBillNumber;
    // Whether the bill shown, as read from the service, lists that payment.
    bool unansweredListed = false;
    bool checkAgainEnabled = false;
    // The bill under review.
    bool discardEnabled = false;
    bool newBillEnabled = false;
    bool showsUpiQr = false;
    std::optional<QString> whatsAppPhone;
    // The table status buttons, which only show with the table's bills.
    bool showsNeedsCleaning = false;
    bool showsOpenTable = false;
    bool tableStatusEnabled = false;

    bool operator==(const PosBillCardRules&) const = default;
};

PosBillCardRules billCardRules(const PosState& state, const PosScreenView& view);

// One of the table's bills, at `index` of their list (the latest first).
struct PosBillTileRules {
    // The first bill, unless it was discarded.
    bool latest = false;
    // The latest bill or one not settled; older settled bills are locked.
    bool open = false;
    bool settled = false;
    bool settleEnabled = false;
    // What is left to pay shows; nothing is due on a discarded bill.
    bool showsDue = false;

    bool operator==(const PosBillTileRules&) const = default;
};

PosBillTileRules billTileRules(const PosBill& bill, qsizetype index, bool busy, bool maySettle);

// "Print receipt", or "Print {size}" with the saved paper size.
PosText printButtonText(const std::optional<ReceiptPrintSize>& size);

} // namespace dovrenta
