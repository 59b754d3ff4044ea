#pragma once

#include "core/state/ref.h"

#include <QCoroTask>

#include <memory>
#include <vector>

namespace dovrenta {

// Ends a container-level listen() when destroyed (or on close()). Move-only; may
// outlive its container (it is then inert).
class ProviderSubscription {
public:
    ProviderSubscription() = default;
    explicit ProviderSubscription(std::shared_ptr<state_detail::ListenerRecord> record)
        : record_(std::move(record))
    { }
    ProviderSubscription(ProviderSubscription&&) noexcept = default;
    ProviderSubscription& operator=(ProviderSubscription&& other) noexcept;
    ProviderSubscription(const ProviderSubscription&) = delete;
    ProviderSubscription& operator=(const ProviderSubscription&) = delete;
    ~ProviderSubscription() { close(); }

    void close() noexcept;
    bool active() const { return record_ && record_->active; }

private:
    std::shared_ptr<state_detail::ListenerRecord> record_;
};

// Holds the state of every provider for one run of the application (tests make
// one per test). Providers' elements are created lazily on first read/watch and
// live until the container dies; then their onDispose callbacks run, the
// elements in the reverse order of their creation (a provider's first build
// ends after those of what it watches, so dependents go first). UI thread only.
class ProviderContainer {
public:
    explicit ProviderContainer(std::vector<Override> overrides = {});
    ~ProviderContainer();
    ProviderContainer(const ProviderContainer&) = delete;
    ProviderContainer& operator=(const ProviderContainer&) = delete;

    // The provider's state (built first if needed); rethrows the error of a
    // failed Provider build. For Future/StreamProviders the AsyncValue.
    template <typename S> S read(const ProviderListenable<S>& provider);
    template <typename S, typename R> R read(const Selection<S, R>& selection);
    // The notifier object of a NotifierProvider: read(provider.notifier()).
    template <typename N> N& read(const NotifierAccess<N>& notifier);

    // Calls onChange(prev, next) on every later change of the state (never for
    // the state at set-up) until the subscription is destroyed.
    template <typename S, typename F>
    [[nodiscard]] ProviderSubscription listen(const ProviderListenable<S>& provider, F&& onChange);
    template <typename S, typename R, typename F>
    [[nodiscard]] ProviderSubscription listen(const Selection<S, R>& selection, F&& onChange);

    // Marks the provider for a rebuild: its onDispose callbacks run now; it is
    // rebuilt at once when someone listens to it (or to a dependent), otherwise
    // on its next read. Does nothing for a provider not created yet.
    void invalidate(const state_detail::ProviderBase& provider);
    // Every member of the family.
    void invalidate(const state_detail::FamilyBase& family);
    // invalidate() for the user's own reload (a refresh or Retry): a failure
    // of the new run is not tried again on its own.
    void reload(const state_detail::ProviderBase& provider);
    // From now on a failed load of a FutureProvider is tried again on its own
    // behind its shown error (see FutureProvider), waiting on Clock::current().
    // The application's container does this; a test's container does not unless it asks.
    void retryFailedLoads();
    // invalidate() then read().
    template <typename S> S refresh(const ProviderListenable<S>& provider);

    // Awaits the value of a FutureProvider/StreamProvider (the first value for a
    // stream): the current run's result, or the next run's if it is invalidated
    // meanwhile; rethrows its error. Throws ProviderDisposedError when the
    // container is destroyed while waiting (delivered from the event loop).
    template <typename T> QCoro::Task<T> future(const ProviderListenable<AsyncValue<T>>& provider);

    // Whether the provider's element has been created (for tests).
    bool exists(const state_detail::ProviderBase& provider) const;

    // Internal.
    state_detail::ContainerCore& core() { return *core_; }

private:
    std::unique_ptr<state_detail::ContainerCore> core_;
};

template <typename S> S ProviderContainer::read(const ProviderListenable<S>& provider)
{
    state_detail::ContainerCore::Batch batch(*core_);
    return state_detail::typed<S>(core_->obtain(provider)).current();
}

template <typename S, typename R> R ProviderContainer::read(const Selection<S, R>& selection)
{
    return selection.apply(read(selection.source()));
}

template <typename S, typename F>
ProviderSubscription ProviderContainer::listen(const ProviderListenable<S>& provider, F&& onChange)
{
    state_detail::ContainerCore::Batch batch(*core_);
    auto& target = core_->obtain(provider);
    return ProviderSubscription(core_->addListener(target,
        std::make_unique<state_detail::ValueListener<S, std::decay_t<F>>>(std::forward<F>(onChange)),
        nullptr));
}

template <typename S, typename R, typename F>
ProviderSubscription ProviderContainer::listen(const Selection<S, R>& selection, F&& onChange)
{
    state_detail::ContainerCore::Batch batch(*core_);
    auto& target = core_->obtain(selection.source());
    std::unique_ptr<R> initial;
    if (const S* state = state_detail::typed<S>(target).peek(); state && !target.buildError()) {
        initial = std::make_unique<R>(selection.apply(*state));
    }
    return ProviderSubscription(core_->addListener(target,
        std::make_unique<state_detail::SelectListener<S, R, std::decay_t<F>>>(
            selection, std::move(initial), std::forward<F>(onChange)),
        nullptr));
}

template <typename S> S ProviderContainer::refresh(const ProviderListenable<S>& provider)
{
    state_detail::ContainerCore::Batch batch(*core_);
    invalidate(provider);
    return read(provider);
}

template <typename T>
QCoro::Task<T> ProviderContainer::future(const ProviderListenable<AsyncValue<T>>& provider)
{
    return state_detail::awaitAsync<T>(core_.get(), provider, core_->lifetime(), nullptr);
}

} // namespace dovrenta
