#pragma once

#include "features/pos/application/pos_interactions.h"

namespace dovrenta {

// What the POS shows for a failure, from its text form: a service failure
// ("AppApiException(<code>): <message>") by its message alone, an answer the
// app could not read and an empty message by fixed texts.
PosText friendlyPosError(const QString& failure);

} // namespace dovrenta
