#pragma once

#include "core/localization/app_translations.h"
#include "core/offline/queue_summary.h"
#include "shared/widgets/dialogs.h"

#include <QList>
#include <QString>

namespace dovrenta {

// The member's name as the queue lists it; writes queued before owners were
// noted have none.
QString memberName(const MemberWrites& member, const AppTranslations& texts);

// "Asha (2), Ravi (1)": each member with the number of writes.
QString membersWithCounts(const QList<MemberWrites>& members, const AppTranslations& texts);

// The record a queued write concerns: "Order ORD-7", "Customer Anil Menon",
// or its kind alone ("An order") when it has no name.
QString queuedRecordText(const QueuedRecord& record, const AppTranslations& texts);

// Why the service refused a write for good, naming its record ("Customer Anil
// Menon: the mobile number is already taken"), in the user's language where
// the service's message is a known one; for a delivery, the collection that
// was not recorded follows on a line of its own.
QString refusalText(const QueuedWrite& write, const AppTranslations& texts);

// The notice of the writes the service refused for good, and of those held
// back because their photo cannot be read: how many of each, then each one's
// refusal, the first few only when there are many.
QString refusedWritesText(const QList<QueuedWrite>& refused, const AppTranslations& texts);

// The question before queued writes are dropped for good. It lists them, a
// line each (whose, method and path, when) with the service's reason under a
// refused one, the first few only when there are many.
ConfirmationTexts discardConfirmation(const QList<QueuedWrite>& writes, const AppTranslations& texts);

} // namespace dovrenta
