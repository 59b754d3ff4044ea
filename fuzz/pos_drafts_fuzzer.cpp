// The POS drafts as the service lists them and as the local table keeps them:
// the reader takes any value, keeps only lines whose price it can read, bounds
// quantities and seat counts, and what it stores reads back as itself; the
// numbering of new cart lines never overflows.

#include "features/pos/application/pos_cart_rules.h"
#include "features/pos/data/pos_draft.h"
#include "fuzz_support.h"

#include <cmath>

using namespace dovrenta;
using fuzz::require;

namespace {

void checkDraft(const PosDraft& draft)
{
    require(!draft.id.isEmpty() && !draft.label.isEmpty(), "a draft has an id and a label");
    if (draft.diningTableSeatCount) {
        require(*draft.diningTableSeatCount >= 0 && *draft.diningTableSeatCount <= maxTableSeats,
            "a seat count is bounded");
    }
    for (const PosCartItem& item : draft.items) {
        require(item.quantity >= 1 && item.quantity <= maxLineQuantity, "a quantity is bounded");
        require(std::isfinite(item.unitPrice) && item.unitPrice >= 0 && item.unitPrice <= maxPosAmount,
            "a kept line has a price it can be sold at");
        for (const qint64 seat : item.seatNumbers) {
            require(seat > 0, "seat numbers are above 0");
        }
    }
    require(std::isfinite(draft.total()), "a draft's total is a number");
    const qint64 next = nextLineIdAfter(withLocalLineIds(draft.items));
    require(next >= 1, "the next line id is counted without overflow");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::optional<Json> value = json::parse(fuzz::bytesOf(data, size));
    if (!value) {
        return 0;
    }
    const PosDraft draft = PosDraft::fromJson(*value);
    checkDraft(draft);
    const PosDraft stored = PosDraft::fromLocal(draft.toLocal());
    checkDraft(stored);
    require(stored.id == draft.id && stored.label == draft.label && stored.orderType == draft.orderType,
        "a stored draft keeps its id, label and type");
    require(
        PosDraft::fromLocal(stored.toLocal()).items == stored.items, "stored lines read back as themselves");
    require(stored.items.size() == draft.items.size(), "no line is lost in the local table");
    const PosDraft sent = PosDraft::fromJson(draft.toApiJson(std::nullopt));
    require(sent.items.size() == draft.items.size(), "no line is lost in what is sent");
    return 0;
}
