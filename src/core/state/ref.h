#pragma once

#include "core/state/async_value.h"
#include "core/state/provider_base.h"

#include <QCoroTask>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>

namespace dovrenta {

template <typename N> class NotifierAccess;

// Handed to a provider's create function (and kept by a notifier as ref()).
// One Ref belongs to one build: once the provider is invalidated, rebuilt or its
// container destroyed, every call on it throws ProviderDisposedError (check
// alive()/lifetime() after a co_await instead of letting it throw).
//
// A FutureProvider's coroutine may keep using its `Ref&` parameter across
// co_await: the container keeps this object alive until the coroutine ends.
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    ~Ref();

    // The provider's state; this provider is rebuilt when it changes (or, for a
    // selection, when the selected part changes).
    template <typename S> S watch(const ProviderListenable<S>& provider);
    template <typename S, typename R> R watch(const Selection<S, R>& selection);

    // The provider's state, without a dependency.
    template <typename S> S read(const ProviderListenable<S>& provider);
    template <typename S, typename R> R read(const Selection<S, R>& selection);
    // The notifier object of a NotifierProvider (provider.notifier()).
    template <typename N> N& read(const NotifierAccess<N>& notifier);

    // Calls onChange(prev, next) on every later change of the provider's state
    // (never for the state at set-up) until this build ends.
    template <typename S, typename F> void listen(const ProviderListenable<S>& provider, F&& onChange);

    // Awaits the value of a FutureProvider/StreamProvider (the first value for a
    // stream); rethrows its error. This provider is rebuilt when that one starts
    // a new run (not when the awaited run completes).
    template <typename T> QCoro::Task<T> future(const ProviderListenable<AsyncValue<T>>& provider);

    void invalidate(const state_detail::ProviderBase& provider);
    // Every member of the family.
    void invalidate(const state_detail::FamilyBase& family);
    // Rebuilds this provider (after the current build, if called during it).
    void invalidateSelf();

    // Runs when this build ends (before the next build of the provider starts,
    // or when the container is destroyed), in the order of registration.
    void onDispose(std::function<void()> callback);

    Lifetime lifetime() const { return Lifetime(generation_); }
    bool alive() const { return generation_->alive; }

    // Internal.
    Ref(state_detail::ContainerCore* core, state_detail::ElementBase* element,
        std::shared_ptr<state_detail::GenerationState> generation);
    state_detail::ContainerCore& core() const; // throws ProviderDisposedError when the build has ended
    state_detail::ElementBase& element() const { return *element_; }
    const std::shared_ptr<state_detail::GenerationState>& generation() const { return generation_; }

private:
    state_detail::ContainerCore* core_;
    state_detail::ElementBase* element_;
    std::shared_ptr<state_detail::GenerationState> generation_;
};

namespace state_detail {

// Suspends until an asynchronous element settles (resumed from the container's
// notification queue), or throws ProviderDisposedError when the container dies.
class SettleAwaiter {
public:
    SettleAwaiter(ContainerCore& core, ElementBase& element)
        : core_(core)
        , element_(element)
        , waiter_(std::make_shared<Waiter>())
    { }
    // Suspends only while a run is in progress; otherwise the caller reads again.
    bool await_ready() const noexcept { return !element_.runInProgress(); }
    void await_suspend(std::coroutine_handle<> handle)
    {
        waiter_->handle = handle;
        core_.addWaiter(element_, waiter_);
    }
    void await_resume() const
    {
        if (waiter_->disposed) {
            throw ProviderDisposedError("the provider container was destroyed while awaiting a provider");
        }
    }

private:
    ContainerCore& core_;
    ElementBase& element_;
    std::shared_ptr<Waiter> waiter_;
};

// The value of a settled AsyncValue, or its error.
template <typename T> T settledValue(const AsyncValue<T>& value)
{
    if (value.hasError()) {
        std::rethrow_exception(value.error());
    }
    return value.value();
}

// GCC warns (-Wsubobject-linkage) when the coroutine frame of this header template
// holds a type from an anonymous namespace of the including file; harmless.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsubobject-linkage"
#endif
// Awaits `provider`'s value. `generation` (may be null) is the awaiting
// build: when it ends meanwhile the wait ends with ProviderDisposedError.
template <typename T>
QCoro::Task<T> awaitAsync(ContainerCore* core, ProviderListenable<AsyncValue<T>> provider,
    std::shared_ptr<const GenerationState> containerLifetime,
    std::shared_ptr<const GenerationState> generation)
{
    for (;;) {
        if (!containerLifetime->alive || (generation && !generation->alive)) {
            throw ProviderDisposedError("the awaiting provider was disposed");
        }
        ElementBase* element = nullptr;
        std::optional<AsyncValue<T>> state;
        {
            ContainerCore::Batch batch(*core);
            element = &core->obtain(provider);
            state.emplace(typed<AsyncValue<T>>(*element).current());
        }
        if (!state->isLoading()) {
            co_return settledValue(*state);
        }
        co_await SettleAwaiter(*core, *element);
    }
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

} // namespace state_detail

template <typename S> S Ref::watch(const ProviderListenable<S>& provider)
{
    auto& core = this->core();
    state_detail::ContainerCore::Batch batch(core);
    auto& dependency = core.obtain(provider);
    core.addDependency(*element_, dependency, nullptr);
    return state_detail::typed<S>(dependency).current();
}

template <typename S, typename R> R Ref::watch(const Selection<S, R>& selection)
{
    auto& core = this->core();
    state_detail::ContainerCore::Batch batch(core);
    auto& dependency = core.obtain(selection.source());
    auto filter = std::make_unique<state_detail::SelectFilter<S, R>>(selection.selector());
    auto* rawFilter = filter.get();
    core.addDependency(*element_, dependency, std::move(filter));
    R selected = selection.apply(state_detail::typed<S>(dependency).current());
    rawFilter->remember(selected);
    return selected;
}

template <typename S> S Ref::read(const ProviderListenable<S>& provider)
{
    auto& core = this->core();
    state_detail::ContainerCore::Batch batch(core);
    return state_detail::typed<S>(core.obtain(provider)).current();
}

template <typename S, typename R> R Ref::read(const Selection<S, R>& selection)
{
    return selection.apply(read(selection.source()));
}

template <typename S, typename F> void Ref::listen(const ProviderListenable<S>& provider, F&& onChange)
{
    auto& core = this->core();
    state_detail::ContainerCore::Batch batch(core);
    auto& target = core.obtain(provider);
    core.addListener(target,
        std::make_unique<state_detail::ValueListener<S, std::decay_t<F>>>(std::forward<F>(onChange)),
        element_);
}

template <typename T> QCoro::Task<T> Ref::future(const ProviderListenable<AsyncValue<T>>& provider)
{
    // Not a coroutine itself: the returned task must not depend on this Ref
    // object (a notifier's Ref may be gone when the wait ends).
    auto& core = this->core();
    {
        state_detail::ContainerCore::Batch batch(core);
        auto& dependency = core.obtain(provider);
        core.addDependency(
            *element_, dependency, std::make_unique<state_detail::NewRunFilter>(dependency.buildCount()));
    }
    return state_detail::awaitAsync<T>(&core, provider, core.lifetime(), generation_);
}

} // namespace dovrenta
