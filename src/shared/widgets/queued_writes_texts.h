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

// The question before queued writes are dropped for good. It lists them, a
// line each (whose, method and path, when) with the service's reason under a
// refused one, the first few only when there are many.
ConfirmationTexts discardConfirmation(const QList<QueuedWrite>& writes, const AppTranslations& texts);

} // namespace dovrenta
