#pragma once

// The provider container. Include this header.
//
// ---------------------------------------------------------------------------
// Definitions: namespace-level `inline const` objects named `...Provider`.
// A provider is identified by the object (copies stand for the same one).
//
//   inline const Provider<std::shared_ptr<LocalDatabase>> localDatabaseProvider{[](Ref& ref) {
//       // select: rebuilt only when the tenant id changes, not on every tenant-state change
//       const QString tenantId = ref.watch(tenantControllerProvider.select([](const TenantState& s) {
//           return s.tenantId;
//       }));
//       auto db = std::make_shared<LocalDatabase>(tenantId);
//       ref.onDispose([db] { db->close(); });     // runs before the next build, and at container death
//       return db;
//   }};
//
//   class TenantController : public Notifier<TenantState> {
//   public:
//       TenantState build() override { return {}; }                    // the initial state
//       void select(const QString& id) { setState(state().withTenant(id)); }
//       QCoro::Task<> reload();                                         // see NotifierBase::lifetime()
//   };
//   inline const NotifierProvider<TenantController> tenantControllerProvider;
//
//   inline const FutureProvider<PosBootstrap> posBootstrapProvider{
//       [](Ref& ref) -> QCoro::Task<PosBootstrap> {
//           auto repository = ref.watch(posRepositoryProvider);       // watch before the first co_await
//           co_return co_await repository->bootstrap();
//       }};
//   inline const FutureFamily<QString, PosBill> posBillProvider{
//       [](Ref& ref, const QString& billId) -> QCoro::Task<PosBill> {
//           co_return co_await ref.watch(posRepositoryProvider)->bill(billId);
//       }};
//   inline const StreamProvider<int> offlineQueueCountProvider{[](Ref& ref) {
//       return ref.watch(offlineQueueRepositoryProvider)->watchCount(); // a Stream<int> (stream.h)
//   }};
//
// Use:
//
//   ProviderContainer container;                                         // one per run
//   container.read(tenantControllerProvider.notifier()).select(id);      // the controller's operation
//   TenantState tenant = container.read(tenantControllerProvider);       // the state
//   auto sub = container.listen(authInvalidationProvider, [](int prev, int next) { /* ... */ });
//   container.invalidate(posBillProvider);                               // every member of the family
//   AsyncValue<PosBill> bill = container.read(posBillProvider(id));      // loading / data / error
//   PosBill loaded = co_await container.future(posBillProvider(id));     // or throws its error
//
// Tests override providers at construction:
//
//   ProviderContainer container({
//       apiClientProvider.overrideWithValue(fakeApi),
//       posBillProvider.overrideWith([](Ref&, const QString& id) -> QCoro::Task<PosBill> {
//           co_return fakeBill(id);
//       }),
//       tenantControllerProvider.overrideWith([] { return std::make_unique<FakeTenantController>(); }),
//   });
//
// Widgets subscribe through a ConsumerScope (consumer_scope.h).
//
// Semantics, in short:
// - watch(p) returns the state and records a dependency; when p's state changes
//   (by ValueEquality: operator== where the type has one, identity for
//   shared_ptr) or p is invalidated and its new state differs, the watcher is
//   rebuilt: its onDispose callbacks run first, then its create function again;
//   then its own listeners and dependents are told. Equal new states tell nobody.
// - Rebuilds are immediate for providers someone listens to (a listen, a
//   ConsumerScope, a waiting future(), or a dependent that is listened to), and
//   otherwise happen on the next read. onDispose callbacks run at the
//   invalidation itself.
// - listen(p, fn(prev, next)) fires on later changes only, never for the state at
//   set-up. Listener callbacks run after the graph is consistent; changes they
//   make are queued and processed in order (no recursion into a running update).
// - A provider that watches itself through others throws ProviderCycleError.
// - Notifiers and async runs outlive their build only as stale objects: copy a
//   Lifetime (ref.lifetime(), notifier.lifetime()) before a co_await and stop
//   when it is no longer alive after it. Results of stale runs are dropped.
// - Everything on the UI thread. No locks, no nested event loops.
// ---------------------------------------------------------------------------

#include "core/state/async_value.h"
#include "core/state/consumer_scope.h"
#include "core/state/future_provider.h"
#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "core/state/provider_container.h"
#include "core/state/ref.h"
#include "core/state/state_errors.h"
#include "core/state/stream.h"
#include "core/state/stream_provider.h"
