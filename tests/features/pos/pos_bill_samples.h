#pragma once

#include "features/pos/data/pos_bill_records.h"

namespace dovrenta::test {

// A bill numbered `number` (its id as well) with `due` still to pay and `paid` paid.
inline PosBill sampleBill(const char* number, double due, const char* status = "generated", double paid = 0)
{
    return { .id = QString::fromLatin1(number),
        .billNumber = QString::fromLatin1(number),
        .grandTotal = due + paid,
        .paidTotal = paid,
        .balanceDue = due,
        .status = QString::fromLatin1(status) };
}

} // namespace dovrenta::test
