#pragma once

#include "features/pos/application/pos_state.h"

#include <QDateTime>
#include <QTime>

namespace dovrenta {

struct AppUser;

// The label a new draft of `state` is offered under: the customer's name, the
// table's name and, for delivery, the saved location's label, each trimmed
// and left out when blank, joined by " - "; else "POS draft " and `localTime`
// as hours and minutes ("POS draft 09:05").
QString draftDefaultLabel(const PosState& state, QTime localTime);

// The draft that `state` is saved as under `label` by `user` at `now`: the
// active draft's id, creator and creation time are kept (a new id otherwise),
// the user becomes its last editor and joins its editors once.
PosDraft draftFromState(
    const PosState& state, const QString& label, const std::optional<AppUser>& user, const QDateTime& now);

// The customer a draft was saved for, with the draft's location as its only
// one; none without both a customer id and a name.
std::optional<Customer> draftCustomer(const PosDraft& draft);
// The location a draft was saved with: its saved location, or its address
// under "draft_location_<draft id>"; none without a customer id, or with
// neither a location id nor an address.
std::optional<CustomerLocation> draftLocation(const PosDraft& draft);

} // namespace dovrenta
