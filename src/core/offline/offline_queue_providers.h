#pragma once

#include "core/database/local_database_provider.h"
#include "core/offline/offline_queue_repository.h"
#include "core/offline/replay_scheduler.h"
#include "core/state/providers.h"

#include <memory>

namespace dovrenta {

// The pass scheduler of the current database: one for each database, so that
// the passes of a repository rebuilt on the same database (a new API client)
// never overlap with those of its predecessor.
extern const Provider<std::shared_ptr<ReplayScheduler>> offlineQueueSchedulerProvider;

// The queue over the current tenant's database, API client and secure storage.
extern const Provider<std::shared_ptr<OfflineQueueRepository>> offlineQueueRepositoryProvider;

// One automatic pass while a user is signed in: at the first watch, after each
// rebuild of the repository and after each sign-in.
extern const FutureProvider<NoResult> offlineQueueReplayProvider;

// The number of queued writes, and of those an automatic pass would skip.
extern const StreamProvider<int> offlineQueueCountProvider;
extern const StreamProvider<int> failedOfflineQueueCountProvider;

} // namespace dovrenta
