#pragma once

#include "core/state/future_provider.h"
#include "core/state/stream.h"

#include <functional>
#include <memory>

namespace dovrenta {

template <typename K, typename T> class StreamFamily;

namespace state_detail {

template <typename T> class StreamElement final : public AsyncElement<T> {
public:
    StreamElement(ProviderId id, SharedCreate<Stream<T>> create)
        : AsyncElement<T>(std::move(id))
        , create_(std::move(create))
    { }

protected:
    void build(const std::shared_ptr<Ref>& ref) override
    {
        this->publishValue(this->loadingState());
        Stream<T> stream;
        try {
            stream = (*create_)(*ref);
        } catch (...) {
            this->publishError(std::current_exception());
            return;
        }
        const Lifetime lifetime = ref->lifetime();
        auto subscription = std::make_shared<StreamSubscription>();
        // The subscription is cancelled when this build ends, so the callbacks
        // never outlive the element; the lifetime check also drops late events.
        ref->onDispose([subscription] { subscription->cancel(); });
        *subscription = stream.listen(
            [this, lifetime](const T& value) {
                if (lifetime.alive()) {
                    ContainerCore::Batch batch(this->core());
                    this->publishData(value);
                }
            },
            [this, lifetime](std::exception_ptr error) {
                if (lifetime.alive()) {
                    ContainerCore::Batch batch(this->core());
                    this->publishError(error);
                }
            });
    }

private:
    SharedCreate<Stream<T>> create_;
};

template <typename T> std::shared_ptr<const ElementFactory> streamFactory(SharedCreate<Stream<T>> create)
{
    return makeFactory(
        [create](const ProviderId& id) { return std::make_unique<StreamElement<T>>(id, create); });
}

} // namespace state_detail

// Values over time: create(ref) returns a Stream<T> (see stream.h); the state is
// AsyncValue<T>: loading until the first value, then the latest value (or the
// latest error, keeping the last value). A rebuild cancels the old stream's
// subscription (its onCancel runs) and listens to the new one.
//
//   inline const StreamProvider<int> offlineQueueCountProvider{[](Ref& ref) {
//       return ref.watch(offlineQueueRepositoryProvider)->watchCount();
//   }};
template <typename T> class StreamProvider : public ProviderListenable<AsyncValue<T>> {
public:
    using Create = std::function<Stream<T>(Ref&)>;

    explicit StreamProvider(Create create)
        : StreamProvider(nullptr, std::move(create))
    { }
    StreamProvider(const char* debugName, Create create)
        : ProviderListenable<AsyncValue<T>>(
            state_detail::ProviderId {
                state_detail::makeIdentity(debugName, "StreamProvider", typeid(T)), nullptr },
            state_detail::streamFactory<T>(state_detail::shareCreate<Stream<T>>(std::move(create))))
    { }

    // In one container, this provider has `value` at once (data, never loading).
    Override overrideWithValue(T value) const
    {
        auto shared = std::make_shared<const T>(std::move(value));
        return overrideWith([shared](Ref&) { return Stream<T>::of(*shared); });
    }
    Override overrideWith(Create create) const
    {
        return Override(this->id(),
            state_detail::streamFactory<T>(state_detail::shareCreate<Stream<T>>(std::move(create))));
    }

private:
    template <typename, typename> friend class StreamFamily;
    StreamProvider(state_detail::ProviderId id, std::shared_ptr<const state_detail::ElementFactory> factory)
        : ProviderListenable<AsyncValue<T>>(std::move(id), std::move(factory))
    { }
};

// StreamProviders keyed by a value K (see ProviderFamily).
template <typename K, typename T> class StreamFamily : public state_detail::FamilyBase {
public:
    using Create = std::function<Stream<T>(Ref&, const K&)>;

    explicit StreamFamily(Create create)
        : StreamFamily(nullptr, std::move(create))
    { }
    StreamFamily(const char* debugName, Create create)
        : state_detail::FamilyBase(state_detail::makeIdentity(debugName, "StreamFamily", typeid(T)))
        , factory_(familyFactory(std::make_shared<const Create>(std::move(create))))
    { }

    StreamProvider<T> operator()(K key) const
    {
        return StreamProvider<T>(state_detail::ProviderId { identity(),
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
            return std::make_unique<state_detail::StreamElement<T>>(
                id, state_detail::bindKey<Stream<T>, K>(create, id));
        });
    }

    std::shared_ptr<const state_detail::ElementFactory> factory_;
};

} // namespace dovrenta
