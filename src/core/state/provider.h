#pragma once

#include "core/state/provider_container.h"

#include <functional>
#include <memory>

namespace dovrenta {

template <typename K, typename T> class ProviderFamily;

namespace state_detail {

template <typename T> class ComputedElement final : public ValueElement<T> {
public:
    ComputedElement(ProviderId id, SharedCreate<T> create)
        : ValueElement<T>(std::move(id))
        , create_(std::move(create))
    { }

protected:
    void build(const std::shared_ptr<Ref>& ref) override { this->publishValue((*create_)(*ref)); }

private:
    SharedCreate<T> create_;
};

template <typename T> std::shared_ptr<const ElementFactory> computedFactory(SharedCreate<T> create)
{
    return makeFactory(
        [create](const ProviderId& id) { return std::make_unique<ComputedElement<T>>(id, create); });
}

template <typename T> std::shared_ptr<const ElementFactory> constantFactory(T value)
{
    auto shared = std::make_shared<const T>(std::move(value));
    return computedFactory<T>(shareCreate<T>([shared](Ref&) { return *shared; }));
}

} // namespace state_detail

// A computed value: create(ref) runs on first use and again whenever something
// it watched changes (or it is invalidated).
//
//   inline const Provider<std::shared_ptr<ApiClient>> apiClientProvider{[](Ref& ref) {
//       return std::make_shared<ApiClient>(ref.watch(httpClientProvider),
//                                          ref.watch(tenantControllerProvider));
//   }};
//
// Every kind and family takes an optional debug name first (a string literal;
// it is kept, not copied) that error messages use: Provider<int>{"countProvider", ...}.
template <typename T> class Provider : public ProviderListenable<T> {
public:
    using Create = std::function<T(Ref&)>;

    explicit Provider(Create create)
        : Provider(nullptr, std::move(create))
    { }
    Provider(const char* debugName, Create create)
        : ProviderListenable<T>(
            state_detail::ProviderId {
                state_detail::makeIdentity(debugName, "Provider", typeid(T)), nullptr },
            state_detail::computedFactory<T>(state_detail::shareCreate<T>(std::move(create))))
    { }

    // In one container, this provider's value is `value`.
    Override overrideWithValue(T value) const
    {
        return Override(this->id(), state_detail::constantFactory<T>(std::move(value)));
    }
    // In one container, this provider is computed by `create`.
    Override overrideWith(Create create) const
    {
        return Override(
            this->id(), state_detail::computedFactory<T>(state_detail::shareCreate<T>(std::move(create))));
    }

private:
    template <typename, typename> friend class ProviderFamily;
    Provider(state_detail::ProviderId id, std::shared_ptr<const state_detail::ElementFactory> factory)
        : ProviderListenable<T>(std::move(id), std::move(factory))
    { }
};

// Providers keyed by a value K (with == and a hash: QString, or a small struct
// with qHash or std::hash). family(key) is the member for that key.
template <typename K, typename T> class ProviderFamily : public state_detail::FamilyBase {
public:
    using Create = std::function<T(Ref&, const K&)>;

    explicit ProviderFamily(Create create)
        : ProviderFamily(nullptr, std::move(create))
    { }
    ProviderFamily(const char* debugName, Create create)
        : state_detail::FamilyBase(state_detail::makeIdentity(debugName, "ProviderFamily", typeid(T)))
        , factory_(familyFactory(std::make_shared<const Create>(std::move(create))))
    { }

    Provider<T> operator()(K key) const
    {
        return Provider<T>(state_detail::ProviderId { identity(),
                               std::make_shared<const state_detail::FamilyKey<K>>(std::move(key)) },
            factory_);
    }

    // In one container, every member is computed by `create`.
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
            return std::make_unique<state_detail::ComputedElement<T>>(
                id, state_detail::bindKey<T, K>(create, id));
        });
    }

    std::shared_ptr<const state_detail::ElementFactory> factory_;
};

} // namespace dovrenta
