#pragma once

#include "features/auth/data/app_user.h"
#include "features/pos/data/pos_bill_records.h"

#include <optional>

namespace dovrenta {

// Which actions of the bill detail screen are shown and which are enabled,
// for one bill and the signed-in user (none: no rights).
struct BillActions {
    bool addPaymentEnabled = false; // "Add payment" is always shown
    bool editInPosShown = false;
    bool markTableFreeShown = false;
    bool markTableFreeEnabled = false;
    bool discardShown = false;
    bool discardEnabled = false;
    bool changePayments = false; // edit and delete on each recorded payment
    // The button of the notice of a payment that waits for its answer.
    bool checkWaitingPayment = false;

    static BillActions of(const PosBill& bill, const std::optional<AppUser>& user);

    bool operator==(const BillActions&) const = default;
};

} // namespace dovrenta
