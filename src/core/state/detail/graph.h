#pragma once

// The untyped dependency graph behind ProviderContainer. Nothing here is meant
// for application code; the typed front (providers.h) sits on top of it.

#include <QObject>
#include <QString>

#include <chrono>
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace dovrenta {

class Ref;
class ProviderContainer;

namespace state_detail {

// Readable name of a C++ type (demangled), for messages.
QString typeName(const std::type_info& type);

// The identity of one provider definition (or one family). Its address is the
// identity; every copy of a provider shares it.
struct Identity {
    const char* debugName = nullptr; // as given, or null
    const char* kind = "";
    const std::type_info* type = nullptr;
    QString describe() const; // the debug name, or "Kind<Type>@address"
};

std::shared_ptr<const Identity> makeIdentity(
    const char* debugName, const char* kind, const std::type_info& type);

// A family key, type-erased.
class FamilyKeyBase {
public:
    virtual ~FamilyKeyBase() = default;
    virtual std::size_t hash() const = 0;
    virtual bool equals(const FamilyKeyBase& other) const = 0; // only called for keys of the same family
    virtual QString describe() const = 0;
};

// Which element a provider stands for: a standalone provider (key null) or one
// member of a family (origin = the family's identity).
struct ProviderId {
    std::shared_ptr<const Identity> origin;
    std::shared_ptr<const FamilyKeyBase> key;

    bool operator==(const ProviderId& other) const;
    QString describe() const;
};

struct ProviderIdHash {
    std::size_t operator()(const ProviderId& id) const;
};

class ElementBase;
class ContainerCore;

// Makes the element of a provider (or of a family member: the key is in `id`).
class ElementFactory {
public:
    virtual ~ElementFactory() = default;
    virtual std::unique_ptr<ElementBase> create(const ProviderId& id) const = 0;
};

// The untyped part of every provider object: identity and default factory.
class ProviderBase {
public:
    const ProviderId& id() const { return id_; }
    const std::shared_ptr<const ElementFactory>& factory() const { return factory_; }
    QString describe() const { return id_.describe(); }

protected:
    ProviderBase(ProviderId id, std::shared_ptr<const ElementFactory> factory)
        : id_(std::move(id))
        , factory_(std::move(factory))
    { }

private:
    ProviderId id_;
    std::shared_ptr<const ElementFactory> factory_;
};

// The untyped part of every family object.
class FamilyBase {
public:
    const std::shared_ptr<const Identity>& identity() const { return identity_; }

protected:
    explicit FamilyBase(std::shared_ptr<const Identity> identity)
        : identity_(std::move(identity))
    { }

private:
    std::shared_ptr<const Identity> identity_;
};

// Alive while one build of one element lasts.
struct GenerationState {
    bool alive = true;
};

// Decides whether a change of a dependency's value concerns a dependent
// (select: only when the selected field changed; future: only on a new run).
class EdgeFilter {
public:
    virtual ~EdgeFilter() = default;
    virtual bool changed(const ElementBase& dependency) = 0;
};

// Receives a change of a listened element: prev and next point to values of the
// element's state type.
class ListenerCallback {
public:
    virtual ~ListenerCallback() = default;
    virtual void call(const void* prev, const void* next) = 0;
};

struct ListenerRecord {
    bool active = true;
    ElementBase* target = nullptr;
    std::unique_ptr<ListenerCallback> callback;
};

// A coroutine waiting in future() for an asynchronous element to settle.
struct Waiter {
    std::coroutine_handle<> handle;
    bool resumed = false;
    bool disposed = false; // the container died while it waited
};

// How often and when a failed load is tried again on its own: up to
// maxLoadRetries times, the first after 200 ms and each further one after
// twice the last wait, at most 6.4 s.
constexpr int maxLoadRetries = 10;
std::chrono::milliseconds loadRetryDelay(int retry);
// Whether a load that failed with `error` is tried again: not after a
// programming error (a logic_error, a bad cast or access, a disposed
// provider), which fails the same way each time.
bool retriesAfter(std::exception_ptr error);

struct Edge {
    ElementBase* dependent = nullptr;
    ElementBase* dependency = nullptr;
    std::unique_ptr<EdgeFilter> filter; // null: every change counts
};

// One build of an element: what it watched, listened to and asked to dispose.
struct Generation {
    std::shared_ptr<GenerationState> token = std::make_shared<GenerationState>();
    std::shared_ptr<Ref> ref;
    std::vector<std::unique_ptr<Edge>> edges;
    std::vector<std::shared_ptr<ListenerRecord>> ownedListeners;
    std::vector<std::function<void()>> onDispose;
};

// The state of one provider inside one container.
class ElementBase {
public:
    explicit ElementBase(ProviderId id);
    virtual ~ElementBase();
    ElementBase(const ElementBase&) = delete;
    ElementBase& operator=(const ElementBase&) = delete;

    const ProviderId& id() const { return id_; }
    ContainerCore& core() const { return *core_; }

    // The current value (type-erased; the typed element knows the type) and the
    // error of the last build (sync providers only; async ones hold AsyncValue).
    const std::shared_ptr<const void>& untypedValue() const { return value_; }
    std::exception_ptr buildError() const { return error_; }
    std::uint64_t buildCount() const { return buildCount_; }
    bool building() const { return building_; }
    // Up to date, and an asynchronous run is in progress (future() may wait).
    bool runInProgress() const { return built_ && freshness_ == Freshness::Clean && !settled(); }

    // Sets the value: inside a build it just stores it (the build's end compares),
    // outside it notifies dependents and listeners when it differs.
    void publish(std::shared_ptr<const void> value);

protected:
    // Set for the build that a retry of a failed load started; cleared by
    // the build that reads it.
    bool takeRetryBuild() { return std::exchange(retryBuild_, false); }
    // Set for the build that the user's own reload started.
    bool takeUserReload() { return std::exchange(userReload_, false); }

    // Computes the value of a new build; stores it with publish(). May throw.
    virtual void build(const std::shared_ptr<Ref>& ref) = 0;
    // Called when a build ends (before its onDispose callbacks run).
    virtual void endGeneration() { }
    virtual bool equalValues(const void* a, const void* b) const = 0;
    // False while an asynchronous element has a run in progress.
    virtual bool settled() const { return true; }

private:
    friend class ContainerCore;
    enum class Freshness { Clean, Check, Dirty };

    ProviderId id_;
    ContainerCore* core_ = nullptr;
    std::shared_ptr<const void> value_;
    std::exception_ptr error_;
    std::unique_ptr<Generation> generation_;
    std::vector<Edge*> dependents_;
    std::vector<std::shared_ptr<ListenerRecord>> listeners_;
    std::vector<std::shared_ptr<Waiter>> waiters_;
    Freshness freshness_ = Freshness::Clean;
    std::uint64_t buildCount_ = 0;
    bool built_ = false;
    bool building_ = false;
    bool updating_ = false;
    bool queued_ = false;
    bool invalidateAfterBuild_ = false;
    bool retryBuild_ = false;
    bool userReload_ = false;
};

// The engine: owns the elements, propagates changes, queues notifications.
class ContainerCore {
public:
    ContainerCore();
    ~ContainerCore();
    ContainerCore(const ContainerCore&) = delete;
    ContainerCore& operator=(const ContainerCore&) = delete;

    void addOverride(ProviderId id, std::shared_ptr<const ElementFactory> factory);

    // Groups operations; the outermost one delivers the queued updates and
    // notifications when it ends.
    class Batch {
    public:
        explicit Batch(ContainerCore& core);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        ContainerCore& core_;
    };

    // The element of `provider`, created when missing and brought up to date.
    // Throws ProviderCycleError when it is being built right now.
    ElementBase& obtain(const ProviderBase& provider);
    ElementBase* find(const ProviderId& id) const;

    // Records that `dependent` (being built, or late from an async build) watches `dependency`.
    void addDependency(ElementBase& dependent, ElementBase& dependency, std::unique_ptr<EdgeFilter> filter);
    std::shared_ptr<ListenerRecord> addListener(
        ElementBase& target, std::unique_ptr<ListenerCallback> callback, ElementBase* owner);
    static void removeListener(const std::shared_ptr<ListenerRecord>& record);
    void addWaiter(ElementBase& element, std::shared_ptr<Waiter> waiter);
    void addOnDispose(ElementBase& element, std::function<void()> callback);

    void invalidate(const ProviderId& id);
    void invalidateFamily(const Identity* origin);
    void invalidate(ElementBase& element);
    // invalidate() for the user's own reload: a failure of the new run is not
    // tried again on its own.
    void reload(const ProviderId& id);

    // Whether failed loads are tried again on their own (off until
    // retryFailedLoads()).
    bool retriesLoads() const { return retriesLoads_; }
    void retryFailedLoads() { retriesLoads_ = true; }
    // Builds `element` again after `delay` on the current Clock as a retry of
    // its failed load, unless it is rebuilt or invalidated meanwhile.
    void scheduleRetry(ElementBase& element, std::chrono::milliseconds delay);

    // Keeps an object of an ended build (a replaced notifier) until the event
    // loop next runs, so that code still on the stack can return safely.
    void retire(std::unique_ptr<QObject> object);

    // Alive as long as the container.
    std::shared_ptr<const GenerationState> lifetime() const { return lifetime_; }
    bool disposing() const { return disposing_; }

private:
    friend class ElementBase;
    ElementBase& create(const ProviderBase& provider);
    void updateIfNeeded(ElementBase& element);
    void rebuild(ElementBase& element);
    void markDirty(ElementBase& element);
    void markCheck(ElementBase& element);
    void disposeGeneration(ElementBase& element);
    void valueChanged(
        ElementBase& element, const std::shared_ptr<const void>& old, std::exception_ptr oldError);
    void schedule(ElementBase& element);
    bool dependsOn(const ElementBase& from, const ElementBase& target) const;
    [[noreturn]] void throwCycle(const ElementBase& element) const;
    void flush() noexcept;
    void disposeAll();

    std::unordered_map<ProviderId, std::unique_ptr<ElementBase>, ProviderIdHash> elements_;
    std::vector<ElementBase*> creationOrder_; // by the end of their first build: dependencies first
    std::unordered_map<ProviderId, std::shared_ptr<const ElementFactory>, ProviderIdHash> overrides_;
    std::vector<const ElementBase*> buildStack_;
    std::deque<ElementBase*> pending_;
    std::deque<std::function<void()>> notifications_;
    std::unordered_map<const ElementBase*, int> rebuildsThisUpdate_;
    std::vector<std::unique_ptr<QObject>> graveyard_;
    QObject graveyardContext_;
    bool retriesLoads_ = false;
    bool graveyardScheduled_ = false;
    std::shared_ptr<GenerationState> lifetime_ = std::make_shared<GenerationState>();
    int batchDepth_ = 0;
    bool flushing_ = false;
    bool disposing_ = false;
};

} // namespace state_detail
} // namespace dovrenta
