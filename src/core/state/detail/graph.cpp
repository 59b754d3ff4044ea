#include "core/state/detail/graph.h"

#include "core/state/ref.h"
#include "core/state/state_errors.h"
#include "core/utils/clock.h"
#include "core/utils/detached.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>
#include <QTimer>

#include <algorithm>
#include <any>
#include <cxxabi.h>
#include <optional>
#include <typeinfo>
#include <unordered_set>
#include <variant>

namespace dovrenta::state_detail {

namespace {

// More rebuilds of one element within one update than this is an invalidation loop.
constexpr int maxRebuildsPerUpdate = 1000;

void runGuarded(const std::function<void()>& callback, const char* what) noexcept
{
    try {
        callback();
    } catch (const std::exception& error) {
        qCritical("provider container: %s threw: %s", what, error.what());
    } catch (...) {
        qCritical("provider container: %s threw an unknown exception", what);
    }
}

} // namespace

QString typeName(const std::type_info& type)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    QString name = QString::fromUtf8(status == 0 && demangled ? demangled : type.name());
    std::free(demangled);
    return name;
}

std::shared_ptr<const Identity> makeIdentity(
    const char* debugName, const char* kind, const std::type_info& type)
{
    auto identity = std::make_shared<Identity>();
    identity->debugName = debugName && *debugName ? debugName : nullptr;
    identity->kind = kind;
    identity->type = &type;
    return identity;
}

QString Identity::describe() const
{
    if (debugName) {
        return QString::fromUtf8(debugName);
    }
    return QStringLiteral("%1<%2>@0x%3")
        .arg(QString::fromUtf8(kind), typeName(*type))
        .arg(reinterpret_cast<quintptr>(this), 0, 16);
}

bool ProviderId::operator==(const ProviderId& other) const
{
    if (origin != other.origin) {
        return false;
    }
    if (!key || !other.key) {
        return !key && !other.key;
    }
    return key == other.key || key->equals(*other.key);
}

QString ProviderId::describe() const
{
    const QString name = origin ? origin->describe() : QStringLiteral("?");
    return key ? QStringLiteral("%1(%2)").arg(name, key->describe()) : name;
}

std::size_t ProviderIdHash::operator()(const ProviderId& id) const
{
    const std::size_t base = std::hash<const void*> {}(id.origin.get());
    return id.key ? base ^ (id.key->hash() + 0x9e3779b97f4a7c15ULL + (base << 6) + (base >> 2)) : base;
}

// ---------------------------------------------------------------------------
// ElementBase

ElementBase::ElementBase(ProviderId id)
    : id_(std::move(id))
{ }

ElementBase::~ElementBase() = default;

void ElementBase::publish(std::shared_ptr<const void> value)
{
    if (building_) {
        value_ = std::move(value);
        return;
    }
    auto old = std::exchange(value_, std::move(value));
    const std::exception_ptr oldError = std::exchange(error_, nullptr);
    core_->valueChanged(*this, old, oldError);
}

// ---------------------------------------------------------------------------
// ContainerCore

namespace {

QCoro::Task<> retryAfter(std::chrono::milliseconds delay, std::function<void()> retry)
{
    auto sleeping = Clock::current().sleep(delay);
    co_await std::move(sleeping);
    retry();
}

} // namespace

std::chrono::milliseconds loadRetryDelay(int retry)
{
    constexpr std::chrono::milliseconds first(200);
    constexpr std::chrono::milliseconds longest(6400);
    return retry >= 5 ? longest : std::min(longest, first * (1 << std::max(retry, 0)));
}

bool retriesAfter(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::logic_error&) {
        return false;
    } catch (const std::bad_cast&) {
        return false;
    } catch (const std::bad_typeid&) {
        return false;
    } catch (const std::bad_function_call&) {
        return false;
    } catch (const std::bad_optional_access&) {
        return false;
    } catch (const std::bad_variant_access&) {
        return false;
    } catch (const ProviderDisposedError&) {
        return false;
    } catch (...) {
        return true;
    }
}

ContainerCore::ContainerCore() = default;

void ContainerCore::scheduleRetry(ElementBase& element, std::chrono::milliseconds delay)
{
    if (!element.generation_ || disposing_) {
        return;
    }
    const std::weak_ptr<GenerationState> generation = element.generation_->token;
    detached(retryAfter(delay,
                 [this, &element, generation, lifetime = lifetime_] {
                     const std::shared_ptr<GenerationState> current = generation.lock();
                     if (!lifetime->alive || !current || !current->alive) {
                         return; // rebuilt, invalidated or disposed meanwhile
                     }
                     element.retryBuild_ = true;
                     invalidate(element);
                 }),
        "Retrying a failed load");
}

ContainerCore::~ContainerCore()
{
    disposeAll();
}

void ContainerCore::addOverride(ProviderId id, std::shared_ptr<const ElementFactory> factory)
{
    overrides_[std::move(id)] = std::move(factory);
}

ContainerCore::Batch::Batch(ContainerCore& core)
    : core_(core)
{
    ++core_.batchDepth_;
}

ContainerCore::Batch::~Batch()
{
    if (--core_.batchDepth_ == 0) {
        core_.flush();
    }
}

ElementBase* ContainerCore::find(const ProviderId& id) const
{
    const auto it = elements_.find(id);
    return it == elements_.end() ? nullptr : it->second.get();
}

ElementBase& ContainerCore::create(const ProviderBase& provider)
{
    const ProviderId& id = provider.id();
    std::shared_ptr<const ElementFactory> factory;
    if (auto it = overrides_.find(id); it != overrides_.end()) {
        factory = it->second;
    } else if (id.key) {
        if (auto family = overrides_.find(ProviderId { id.origin, nullptr }); family != overrides_.end()) {
            factory = family->second;
        }
    }
    if (!factory) {
        factory = provider.factory();
    }
    std::unique_ptr<ElementBase> element = factory->create(id);
    element->core_ = this;
    ElementBase& result = *element;
    elements_.emplace(id, std::move(element));
    return result;
}

ElementBase& ContainerCore::obtain(const ProviderBase& provider)
{
    if (disposing_) {
        throw ProviderDisposedError("the provider container is being destroyed");
    }
    ElementBase* element = find(provider.id());
    if (!element) {
        element = &create(provider);
    }
    updateIfNeeded(*element);
    return *element;
}

void ContainerCore::throwCycle(const ElementBase& element) const
{
    QStringList chain;
    auto start = std::find(buildStack_.begin(), buildStack_.end(), &element);
    for (auto it = start; it != buildStack_.end(); ++it) {
        chain << (*it)->id().describe();
    }
    if (chain.isEmpty()) {
        for (const ElementBase* building : buildStack_) {
            chain << building->id().describe();
        }
    }
    chain << element.id().describe();
    throw ProviderCycleError(QStringLiteral("Provider dependency cycle: %1")
                                 .arg(chain.join(QStringLiteral(" -> ")))
                                 .toStdString());
}

void ContainerCore::updateIfNeeded(ElementBase& element)
{
    if (element.building_ || element.updating_) {
        throwCycle(element);
    }
    if (!element.built_) {
        rebuild(element);
        return;
    }
    if (element.freshness_ == ElementBase::Freshness::Clean) {
        return;
    }
    if (element.freshness_ == ElementBase::Freshness::Check) {
        std::vector<ElementBase*> dependencies;
        if (element.generation_) {
            for (const auto& edge : element.generation_->edges) {
                if (std::find(dependencies.begin(), dependencies.end(), edge->dependency)
                    == dependencies.end()) {
                    dependencies.push_back(edge->dependency);
                }
            }
        }
        element.updating_ = true;
        buildStack_.push_back(&element);
        try {
            for (ElementBase* dependency : dependencies) {
                updateIfNeeded(*dependency); // a change marks `element` dirty
                if (element.freshness_ == ElementBase::Freshness::Dirty) {
                    break;
                }
            }
        } catch (...) {
            element.updating_ = false;
            buildStack_.pop_back();
            throw;
        }
        element.updating_ = false;
        buildStack_.pop_back();
        if (element.freshness_ == ElementBase::Freshness::Check) {
            element.freshness_ = ElementBase::Freshness::Clean;
            return;
        }
    }
    rebuild(element);
}

void ContainerCore::rebuild(ElementBase& element)
{
    if (++rebuildsThisUpdate_[&element] > maxRebuildsPerUpdate) {
        throw ProviderCycleError(QStringLiteral("Provider %1 was rebuilt more than %2 times in one update "
                                                "(does a listener or create function keep invalidating it?)")
                                     .arg(element.id().describe())
                                     .arg(maxRebuildsPerUpdate)
                                     .toStdString());
    }
    if (element.generation_) {
        disposeGeneration(
            element); // e.g. a Check that turned out fine is never rebuilt; this is a safety net
    }
    const std::shared_ptr<const void> oldValue = element.value_;
    const std::exception_ptr oldError = element.error_;
    const bool firstBuild = !element.built_;

    element.freshness_ = ElementBase::Freshness::Clean;
    ++element.buildCount_;
    element.generation_ = std::make_unique<Generation>();
    element.generation_->ref = std::make_shared<Ref>(this, &element, element.generation_->token);
    const std::shared_ptr<Ref> ref = element.generation_->ref;

    element.building_ = true;
    buildStack_.push_back(&element);
    try {
        element.build(ref);
        element.error_ = nullptr;
    } catch (...) {
        element.error_ = std::current_exception();
    }
    buildStack_.pop_back();
    element.building_ = false;
    element.built_ = true;
    if (firstBuild) {
        creationOrder_.push_back(&element); // after what its first build watched
    }

    if (element.invalidateAfterBuild_) {
        element.invalidateAfterBuild_ = false;
        markDirty(element);
    }
    if (!firstBuild) {
        valueChanged(element, oldValue, oldError);
    }
}

void ContainerCore::valueChanged(
    ElementBase& element, const std::shared_ptr<const void>& old, std::exception_ptr oldError)
{
    const std::shared_ptr<const void> now = element.value_;
    bool same = oldError == element.error_;
    if (same && old != now) {
        same = old && now && element.equalValues(old.get(), now.get());
    }
    if (same) {
        return;
    }

    // Dependents first (filters read the new value), then listeners and waiters.
    std::vector<ElementBase*> affected;
    for (Edge* edge : std::vector<Edge*>(element.dependents_)) {
        if (!edge->filter || edge->filter->changed(element)) {
            affected.push_back(edge->dependent);
        }
    }
    for (ElementBase* dependent : affected) {
        markDirty(*dependent);
    }

    if (!element.error_ && old && now) {
        for (const auto& record : element.listeners_) {
            notifications_.emplace_back([record, old, now] {
                if (record->active) {
                    record->callback->call(old.get(), now.get());
                }
            });
        }
    }
    if (element.settled() && !element.waiters_.empty()) {
        for (auto& waiter : std::exchange(element.waiters_, {})) {
            notifications_.emplace_back([waiter] {
                if (!waiter->resumed) {
                    waiter->resumed = true;
                    waiter->handle.resume();
                }
            });
        }
    }
}

void ContainerCore::schedule(ElementBase& element)
{
    if (element.queued_ || (element.listeners_.empty() && element.waiters_.empty())) {
        return;
    }
    element.queued_ = true;
    pending_.push_back(&element);
}

void ContainerCore::markDirty(ElementBase& element)
{
    if (element.building_) {
        element.invalidateAfterBuild_ = true;
        return;
    }
    if (!element.built_) {
        return;
    }
    if (element.freshness_ == ElementBase::Freshness::Dirty) {
        return;
    }
    element.freshness_ = ElementBase::Freshness::Dirty;
    disposeGeneration(element);
    schedule(element);
    for (Edge* edge : std::vector<Edge*>(element.dependents_)) {
        markCheck(*edge->dependent);
    }
}

void ContainerCore::markCheck(ElementBase& element)
{
    if (element.building_) {
        // Something it already watched changed under its running build.
        element.invalidateAfterBuild_ = true;
        return;
    }
    if (!element.built_) {
        return;
    }
    if (element.freshness_ != ElementBase::Freshness::Clean) {
        return;
    }
    element.freshness_ = ElementBase::Freshness::Check;
    schedule(element);
    for (Edge* edge : std::vector<Edge*>(element.dependents_)) {
        markCheck(*edge->dependent);
    }
}

void ContainerCore::disposeGeneration(ElementBase& element)
{
    std::unique_ptr<Generation> generation = std::move(element.generation_);
    if (!generation) {
        return;
    }
    generation->token->alive = false;
    for (const auto& edge : generation->edges) {
        auto& list = edge->dependency->dependents_;
        list.erase(std::remove(list.begin(), list.end(), edge.get()), list.end());
    }
    for (const auto& record : generation->ownedListeners) {
        removeListener(record);
    }
    element.endGeneration();
    for (const auto& callback : generation->onDispose) {
        runGuarded(callback, "an onDispose callback");
    }
}

bool ContainerCore::dependsOn(const ElementBase& from, const ElementBase& target) const
{
    std::vector<const ElementBase*> stack { &from };
    std::unordered_set<const ElementBase*> seen;
    while (!stack.empty()) {
        const ElementBase* current = stack.back();
        stack.pop_back();
        if (current == &target) {
            return true;
        }
        if (!seen.insert(current).second || !current->generation_) {
            continue;
        }
        for (const auto& edge : current->generation_->edges) {
            stack.push_back(edge->dependency);
        }
    }
    return false;
}

void ContainerCore::addDependency(
    ElementBase& dependent, ElementBase& dependency, std::unique_ptr<EdgeFilter> filter)
{
    if (!dependent.generation_) {
        throw ProviderDisposedError("the watching provider was disposed");
    }
    if (&dependent == &dependency) {
        throwCycle(dependency);
    }
    if (!dependent.building_ && dependsOn(dependency, dependent)) {
        // A late watch (after a co_await) would close a circle.
        throw ProviderCycleError(QStringLiteral("Provider dependency cycle: %1 -> %2 -> ... -> %1")
                                     .arg(dependent.id().describe(), dependency.id().describe())
                                     .toStdString());
    }
    auto edge = std::make_unique<Edge>();
    edge->dependent = &dependent;
    edge->dependency = &dependency;
    edge->filter = std::move(filter);
    dependency.dependents_.push_back(edge.get());
    dependent.generation_->edges.push_back(std::move(edge));
}

std::shared_ptr<ListenerRecord> ContainerCore::addListener(
    ElementBase& target, std::unique_ptr<ListenerCallback> callback, ElementBase* owner)
{
    auto record = std::make_shared<ListenerRecord>();
    record->target = &target;
    record->callback = std::move(callback);
    if (owner) {
        if (!owner->generation_) {
            throw ProviderDisposedError("the listening provider was disposed");
        }
        owner->generation_->ownedListeners.push_back(record);
    }
    target.listeners_.push_back(record);
    return record;
}

void ContainerCore::removeListener(const std::shared_ptr<ListenerRecord>& record)
{
    if (!record->active) {
        return;
    }
    record->active = false;
    if (ElementBase* target = std::exchange(record->target, nullptr)) {
        auto& list = target->listeners_;
        list.erase(std::remove(list.begin(), list.end(), record), list.end());
    }
}

void ContainerCore::addWaiter(ElementBase& element, std::shared_ptr<Waiter> waiter)
{
    element.waiters_.push_back(std::move(waiter));
}

void ContainerCore::addOnDispose(ElementBase& element, std::function<void()> callback)
{
    if (!element.generation_) {
        throw ProviderDisposedError("onDispose on a disposed provider");
    }
    element.generation_->onDispose.push_back(std::move(callback));
}

void ContainerCore::invalidate(const ProviderId& id)
{
    if (disposing_) {
        return;
    }
    if (ElementBase* element = find(id)) {
        invalidate(*element);
    }
}

void ContainerCore::reload(const ProviderId& id)
{
    if (disposing_) {
        return;
    }
    if (ElementBase* element = find(id)) {
        element->userReload_ = true;
        invalidate(*element);
    }
}

void ContainerCore::invalidateFamily(const Identity* origin)
{
    if (disposing_) {
        return;
    }
    Batch batch(*this);
    for (ElementBase* element : std::vector<ElementBase*>(creationOrder_)) {
        if (element->id().origin.get() == origin) {
            markDirty(*element);
        }
    }
}

void ContainerCore::invalidate(ElementBase& element)
{
    if (disposing_) {
        return;
    }
    Batch batch(*this);
    markDirty(element);
}

void ContainerCore::retire(std::unique_ptr<QObject> object)
{
    if (!object) {
        return;
    }
    graveyard_.push_back(std::move(object));
    if (!graveyardScheduled_ && !disposing_ && QCoreApplication::instance()) {
        graveyardScheduled_ = true;
        QMetaObject::invokeMethod(
            &graveyardContext_,
            [this] {
                graveyardScheduled_ = false;
                auto dead = std::exchange(graveyard_, {});
                dead.clear();
            },
            Qt::QueuedConnection);
    }
}

void ContainerCore::flush() noexcept
{
    if (flushing_ || batchDepth_ > 0) {
        return;
    }
    flushing_ = true;
    ++batchDepth_; // operations of listeners nest inside this loop instead of flushing again
    for (;;) {
        if (!pending_.empty()) {
            ElementBase* element = pending_.front();
            pending_.pop_front();
            element->queued_ = false;
            if (element->listeners_.empty() && element->waiters_.empty()) {
                continue;
            }
            runGuarded([&] { updateIfNeeded(*element); }, "updating a provider");
            continue;
        }
        if (!notifications_.empty()) {
            std::function<void()> notification = std::move(notifications_.front());
            notifications_.pop_front();
            runGuarded(notification, "a provider listener");
            continue;
        }
        break;
    }
    --batchDepth_;
    rebuildsThisUpdate_.clear();
    flushing_ = false;
}

void ContainerCore::disposeAll()
{
    disposing_ = true;
    lifetime_->alive = false;
    pending_.clear();
    notifications_.clear();
    ++batchDepth_; // nothing flushes from here on
    for (auto it = creationOrder_.rbegin(); it != creationOrder_.rend(); ++it) {
        ElementBase& element = **it;
        for (const auto& record : std::vector<std::shared_ptr<ListenerRecord>>(element.listeners_)) {
            removeListener(record);
        }
        for (const auto& waiter : std::exchange(element.waiters_, {})) {
            waiter->disposed = true;
            if (QCoreApplication::instance()) {
                // Resumed from the event loop, after the container is gone.
                QTimer::singleShot(0, QCoreApplication::instance(), [waiter] {
                    if (!waiter->resumed) {
                        waiter->resumed = true;
                        waiter->handle.resume();
                    }
                });
            }
        }
        disposeGeneration(element);
    }
    graveyard_.clear();
    for (auto it = creationOrder_.rbegin(); it != creationOrder_.rend(); ++it) {
        elements_.erase(elements_.find((*it)->id()));
    }
    creationOrder_.clear();
    elements_.clear();
}

} // namespace dovrenta::state_detail
