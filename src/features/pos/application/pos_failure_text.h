#pragma once

#include "features/pos/application/pos_interactions.h"
#include "features/pos/data/kept_writes.h"

namespace dovrenta {

// What the POS shows for a failure, from its text form: a service failure
// ("AppApiException(<code>): <message>") by its message alone, an answer the
// app could not read and an empty message by fixed texts.
PosText friendlyPosError(const QString& failure);

// What the till says of a kept write (KeptWrites) that did not come back
// answered: `unanswered` when it may have gone through, else that it was not
// sent, or that it may not be sent again here.
PosText keptWriteNotKnownText(KeptWriteOutcome::Kind kind, PosText unanswered);

} // namespace dovrenta
