#pragma once

#include "core/database/local_database_provider.h"
#include "core/offline/offline_queue_repository.h"
#include "core/offline/queue_summary.h"
#include "core/offline/replay_scheduler.h"
#include "core/state/providers.h"

#include <memory>
#include <optional>

namespace dovrenta {

struct AppUser;

// The member of staff as the offline queue notes who queued a write.
QueueOwner queueOwnerOf(const AppUser& user);
// The signed-in member as queue owner, watched: none while nobody is signed in.
std::optional<QueueOwner> watchQueueOwner(Ref& ref);
// Whether the user may discard the queued writes of other members: an admin or super admin.
bool mayDiscardOthersWrites(const AppUser& user);

// The pass scheduler of the current restaurant: one for each restaurant for the
// whole run, so that the passes of a repository rebuilt for it (a new API
// client, a new database object after the restaurant was left and chosen again)
// never overlap with those of its predecessor.
extern const Provider<std::shared_ptr<ReplayScheduler>> offlineQueueSchedulerProvider;

// The queue over the current tenant's database, API client and secure storage.
extern const Provider<std::shared_ptr<OfflineQueueRepository>> offlineQueueRepositoryProvider;

// One pass while a user is signed in: at the first watch, after each rebuild
// of the repository, after each sign-in, and whenever the service answers
// again after a request that got no answer (or the live channel connects
// again). An automatic pass until the service has answered in this run; once
// it has, every write that the service has not refused goes at once, whatever
// its wait; none while the service cannot be reached.
extern const FutureProvider<NoResult> offlineQueueReplayProvider;

// The number of queued writes that the service has not refused for good, and
// of the queued writes an automatic pass would skip.
extern const StreamProvider<int> offlineQueueCountProvider;
extern const StreamProvider<int> failedOfflineQueueCountProvider;

// Every queued write, in replay order.
extern const StreamProvider<QList<QueuedWrite>> queuedWritesProvider;

// The queue as the signed-in member sees it (nothing before the writes are read).
extern const Provider<QueueSummary> queueSummaryProvider;

} // namespace dovrenta
