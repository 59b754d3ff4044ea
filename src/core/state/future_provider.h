#pragma once

#include "core/state/provider_container.h"

#include <QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace dovrenta {

template <typename K, typename T> class FutureFamily;

namespace state_detail {

// The element of a provider whose state is AsyncValue<T>.
template <typename T> class AsyncElement : public ValueElement<AsyncValue<T>> {
public:
    using ValueElement<AsyncValue<T>>::ValueElement;

    // The state to show while a new run starts: loading, keeping the last value.
    AsyncValue<T> loadingState() const
    {
        const AsyncValue<T>* last = this->peek();
        return last ? AsyncValue<T>::loading().withPrevious(*last) : AsyncValue<T>::loading();
    }
    void publishData(T value) { this->publishValue(AsyncValue<T>::data(std::move(value))); }
    void publishError(std::exception_ptr error)
    {
        const AsyncValue<T>* last = this->peek();
        auto state = AsyncValue<T>::error(error);
        this->publishValue(last ? state.withPrevious(*last) : state);
    }

protected:
    bool settled() const override
    {
        const AsyncValue<T>* state = this->peek();
        return !state || !state->isLoading();
    }
};

template <typename T> class FutureElement;

// GCC warns (-Wsubobject-linkage) when the coroutine frame of this header template
// holds a type from an anonymous namespace of the including file; harmless.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsubobject-linkage"
#endif
// Runs one build's coroutine; its result is dropped unless that build is still current.
template <typename T>
QCoro::Task<> runFuture(
    std::shared_ptr<Ref> ref, SharedCreate<QCoro::Task<T>> create, FutureElement<T>* element)
{
    const Lifetime lifetime = ref->lifetime();
    std::optional<T> value;
    std::exception_ptr error;
    try {
        value.emplace(co_await (*create)(*ref));
    } catch (...) {
        error = std::current_exception();
    }
    if (!lifetime.alive()) {
        co_return;
    }
    ContainerCore::Batch batch(element->core());
    if (error) {
        element->failed(error);
    } else {
        element->publishData(std::move(*value));
    }
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

template <typename T> class FutureElement final : public AsyncElement<T> {
public:
    FutureElement(ProviderId id, SharedCreate<QCoro::Task<T>> create)
        : AsyncElement<T>(std::move(id))
        , create_(std::move(create))
    { }

    // The run failed: its error shows at once. Unless the user's own reload
    // started it or the error is a programming error, it is tried again after
    // a while behind the error, until the retries are spent.
    void failed(std::exception_ptr error)
    {
        this->publishError(error);
        if (this->core().retriesLoads() && !userReload_ && retries_ < maxLoadRetries && retriesAfter(error)) {
            this->core().scheduleRetry(*this, loadRetryDelay(retries_++));
        }
    }

protected:
    void build(const std::shared_ptr<Ref>& ref) override
    {
        // A retry runs quietly: the error stays on show until it succeeds.
        const bool retry = this->takeRetryBuild();
        if (!retry) {
            retries_ = 0;
        }
        userReload_ = this->takeUserReload();
        if (!retry) {
            this->publishValue(this->loadingState());
        }
        runFuture<T>(ref, create_, this); // may complete (and publish) right here
    }

private:
    SharedCreate<QCoro::Task<T>> create_;
    int retries_ = 0;
    bool userReload_ = false;
};

template <typename T> std::shared_ptr<const ElementFactory> futureFactory(SharedCreate<QCoro::Task<T>> create)
{
    return makeFactory(
        [create](const ProviderId& id) { return std::make_unique<FutureElement<T>>(id, create); });
}

template <typename T> std::shared_ptr<const ElementFactory> futureValueFactory(T value)
{
    auto shared = std::make_shared<const T>(std::move(value));
    return futureFactory<T>(
        shareCreate<QCoro::Task<T>>([shared](Ref&) -> QCoro::Task<T> { co_return *shared; }));
}

} // namespace state_detail

// An asynchronous value: create(ref) is a coroutine; the provider's state is
// AsyncValue<T> (loading, then data or error). A rebuild (something watched
// changed) or an invalidation starts a new run and drops the result of the
// older one; while it runs the state is loading with the previous value. A
// failed run shows its error at once; in a container that retries failed
// loads it is tried again on its own behind the error (loadRetryDelay(), up
// to maxLoadRetries times, not after a programming error, and not for a run
// that the user's own reload, ProviderContainer::reload, started), and the
// first retry that succeeds replaces the error. container.future(p) /
// ref.future(p) await the value.
//
//   inline const FutureProvider<PosBootstrap> posBootstrapProvider{
//       [](Ref& ref) -> QCoro::Task<PosBootstrap> {
//           auto repository = ref.watch(posRepositoryProvider);  // watch before the first co_await
//           co_return co_await repository->bootstrap();
//       }};
template <typename T> class FutureProvider : public ProviderListenable<AsyncValue<T>> {
public:
    using Create = std::function<QCoro::Task<T>(Ref&)>;

    explicit FutureProvider(Create create)
        : FutureProvider(nullptr, std::move(create))
    { }
    FutureProvider(const char* debugName, Create create)
        : ProviderListenable<AsyncValue<T>>(
            state_detail::ProviderId {
                state_detail::makeIdentity(debugName, "FutureProvider", typeid(T)), nullptr },
            state_detail::futureFactory<T>(state_detail::shareCreate<QCoro::Task<T>>(std::move(create))))
    { }

    // In one container, this provider has `value` at once (data, never loading).
    Override overrideWithValue(T value) const
    {
        return Override(this->id(), state_detail::futureValueFactory<T>(std::move(value)));
    }
    Override overrideWith(Create create) const
    {
        return Override(this->id(),
            state_detail::futureFactory<T>(state_detail::shareCreate<QCoro::Task<T>>(std::move(create))));
    }

private:
    template <typename, typename> friend class FutureFamily;
    FutureProvider(state_detail::ProviderId id, std::shared_ptr<const state_detail::ElementFactory> factory)
        : ProviderListenable<AsyncValue<T>>(std::move(id), std::move(factory))
    { }
};

// FutureProviders keyed by a value K (see ProviderFamily). The coroutine takes
// the key by value, as every coroutine takes its parameters.
//
//   inline const FutureFamily<QString, PosBill> posBillProvider{
//       [](Ref& ref, QString billId) -> QCoro::Task<PosBill> {
//           co_return co_await ref.watch(posRepositoryProvider)->bill(billId);
//       }};
//   AsyncValue<PosBill> bill = container.read(posBillProvider(id));
template <typename K, typename T> class FutureFamily : public state_detail::FamilyBase {
public:
    using Create = std::function<QCoro::Task<T>(Ref&, const K&)>;

    explicit FutureFamily(Create create)
        : FutureFamily(nullptr, std::move(create))
    { }
    FutureFamily(const char* debugName, Create create)
        : state_detail::FamilyBase(state_detail::makeIdentity(debugName, "FutureFamily", typeid(T)))
        , factory_(familyFactory(std::make_shared<const Create>(std::move(create))))
    { }

    FutureProvider<T> operator()(K key) const
    {
        return FutureProvider<T>(state_detail::ProviderId { identity(),
                                     std::make_shared<const state_detail::FamilyKey<K>>(std::move(key)) },
            factory_);
    }

    Override overrideWith(Create create) const
    {
        return Override(state_detail::ProviderId { identity(), nullptr },
            familyFactory(std::make_shared<const Create>(std::move(create))));
    }

private:
    static std::shared_ptr<const state_detail::ElementFactory> familyFactory(
        std::shared_ptr<const Create> create)
    {
        return state_detail::makeFactory([create](const state_detail::ProviderId& id) {
            return std::make_unique<state_detail::FutureElement<T>>(
                id, state_detail::bindKey<QCoro::Task<T>, K>(create, id));
        });
    }

    std::shared_ptr<const state_detail::ElementFactory> factory_;
};

} // namespace dovrenta
