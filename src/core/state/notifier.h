#pragma once

#include "core/state/provider_container.h"

#include <QObject>

#include <concepts>
#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>

namespace dovrenta {

template <typename N> class NotifierProvider;
template <typename K, typename N> class NotifierFamily;

namespace state_detail {
template <typename N> class NotifierElement;
}

// The untyped base of every notifier (a QObject, so QPointer and child objects
// such as timers work). Not for direct use: derive from Notifier<State>.
class NotifierBase : public QObject {
    Q_OBJECT

public:
    ~NotifierBase() override;

    // The Ref of the build that made this notifier. Throws ProviderDisposedError
    // once the notifier has been replaced (or its container destroyed).
    Ref& ref() const;
    // False once the provider was rebuilt or invalidated (this notifier is then
    // replaced by a new one) or its container destroyed. An operation in flight
    // copies lifetime() before its first co_await and stops at the first one
    // after which the copy is no longer alive:
    //
    //   QCoro::Task<> TenantController::refresh() {
    //       const Lifetime lifetime = this->lifetime();
    //       auto config = co_await api_->fetchConfig();
    //       if (!lifetime) co_return;               // replaced meanwhile: `this` may be gone
    //       setState(state().copyWith(config));
    //   }
    bool alive() const;
    Lifetime lifetime() const;

protected:
    NotifierBase();

    // Internal.
    void attach(std::shared_ptr<Ref> ref);
    bool building_ = false;
    std::shared_ptr<Ref> ref_;

    template <typename N> friend class state_detail::NotifierElement;
};

// A controller with an immutable state. Derive from it, give build() (the
// initial state; it may watch other providers and runs again, in a new
// notifier, when they change) and add the controller's own methods, which
// publish new states with setState(). Listeners and dependents are notified
// when the new state differs from the old one.
//
//   class TenantController : public Notifier<TenantState> {
//   public:
//       TenantState build() override {
//           return TenantState::fromSettings(ref().watch(localSettingsProvider));
//       }
//       void selectTenant(QString id) { setState(state().copyWith(std::move(id))); }
//   };
//   inline const NotifierProvider<TenantController> tenantControllerProvider;
//
// The constructor runs before ref() is usable; use build() for set-up that
// needs other providers.
template <typename S> class Notifier : public NotifierBase {
public:
    using State = S;

    virtual S build() = 0;

    // The current state; throws std::logic_error inside build() (before it returned).
    const S& state() const
    {
        if (!state_) {
            throw std::logic_error("Notifier::state() read before build() returned");
        }
        return *state_;
    }

    // Publishes a new state. Ignored once this notifier is no longer alive();
    // not allowed inside build() (return the initial state instead).
    void setState(S next);

private:
    template <typename N> friend class state_detail::NotifierElement;
    std::shared_ptr<const S> state_;
};

namespace state_detail {

template <typename N> class NotifierElement final : public ValueElement<typename N::State> {
public:
    using State = typename N::State;
    using Make = std::function<std::unique_ptr<N>()>;

    NotifierElement(ProviderId id, std::shared_ptr<const Make> make)
        : ValueElement<State>(std::move(id))
        , make_(std::move(make))
    { }

    N& notifier()
    {
        if (!notifier_) {
            if (auto error = this->buildError()) {
                std::rethrow_exception(error);
            }
            throw std::logic_error("notifier not built");
        }
        return *notifier_;
    }

protected:
    void build(const std::shared_ptr<Ref>& ref) override
    {
        notifier_ = (*make_)();
        if (!notifier_) {
            throw std::logic_error("notifier factory returned null");
        }
        Notifier<State>& base = *notifier_;
        base.attach(ref);
        base.building_ = true;
        struct EndBuild {
            Notifier<State>& base;
            ~EndBuild() { base.building_ = false; }
        } endBuild { base };
        auto state = std::make_shared<const State>(base.build());
        base.state_ = state;
        this->publish(std::move(state));
    }
    void endGeneration() override
    {
        if (notifier_) {
            this->core().retire(std::unique_ptr<QObject>(notifier_.release()));
        }
    }

private:
    std::shared_ptr<const Make> make_;
    std::unique_ptr<N> notifier_;
};

template <typename N>
std::shared_ptr<const ElementFactory> notifierFactory(std::function<std::unique_ptr<N>()> make)
{
    auto shared = std::make_shared<const std::function<std::unique_ptr<N>()>>(std::move(make));
    return makeFactory(
        [shared](const ProviderId& id) { return std::make_unique<NotifierElement<N>>(id, shared); });
}

} // namespace state_detail

template <typename S> void Notifier<S>::setState(S next)
{
    if (building_) {
        throw std::logic_error("Notifier::setState() inside build(): return the initial state instead");
    }
    if (!alive()) {
        return;
    }
    auto state = std::make_shared<const S>(std::move(next));
    state_ = state;
    state_detail::ContainerCore::Batch batch(ref_->core());
    ref_->element().publish(std::move(state));
}

// What read() takes to return the notifier object of a NotifierProvider:
// container.read(tenantControllerProvider.notifier()).selectTenant(id).
// The reference is valid until the provider is rebuilt; do not keep it.
template <typename N> class NotifierAccess {
public:
    explicit NotifierAccess(ProviderListenable<typename N::State> provider)
        : provider_(std::move(provider))
    { }
    const ProviderListenable<typename N::State>& provider() const { return provider_; }

private:
    ProviderListenable<typename N::State> provider_;
};

// The provider of a Notifier subclass N: its state is N::State (watch, read and
// listen give the state); notifier() gives the object. A rebuild (something
// build() watched changed, or an invalidation) makes a new N; the old one is no
// longer alive() and is deleted when the event loop next runs.
template <typename N> class NotifierProvider : public ProviderListenable<typename N::State> {
    static_assert(std::is_base_of_v<Notifier<typename N::State>, N>, "N must derive from Notifier<State>");

public:
    using State = typename N::State;
    using Make = std::function<std::unique_ptr<N>()>;

    // N is default-constructed.
    NotifierProvider()
        : NotifierProvider(nullptr)
    { }
    explicit NotifierProvider(const char* debugName)
        : NotifierProvider(debugName, [] { return std::make_unique<N>(); })
    { }
    explicit NotifierProvider(Make make)
        : NotifierProvider(nullptr, std::move(make))
    { }
    NotifierProvider(const char* debugName, Make make)
        : ProviderListenable<State>(
            state_detail::ProviderId {
                state_detail::makeIdentity(debugName, "NotifierProvider", typeid(N)), nullptr },
            state_detail::notifierFactory<N>(std::move(make)))
    { }

    NotifierAccess<N> notifier() const { return NotifierAccess<N>(*this); }

    // In one container, the notifier is made by `make` (e.g. a fake subclass of N).
    Override overrideWith(Make make) const
    {
        return Override(this->id(), state_detail::notifierFactory<N>(std::move(make)));
    }

private:
    template <typename, typename> friend class NotifierFamily;
    NotifierProvider(state_detail::ProviderId id, std::shared_ptr<const state_detail::ElementFactory> factory)
        : ProviderListenable<State>(std::move(id), std::move(factory))
    { }
};

// NotifierProviders keyed by a value K (see ProviderFamily). Each member's
// notifier is made by make(key); by default N(key).
template <typename K, typename N> class NotifierFamily : public state_detail::FamilyBase {
public:
    using State = typename N::State;
    using Make = std::function<std::unique_ptr<N>(const K&)>;

    NotifierFamily()
        : NotifierFamily(nullptr)
    { }
    explicit NotifierFamily(const char* debugName)
        : NotifierFamily(debugName, [](const K& key) { return std::make_unique<N>(key); })
    { }
    explicit NotifierFamily(Make make)
        : NotifierFamily(nullptr, std::move(make))
    { }
    NotifierFamily(const char* debugName, Make make)
        : state_detail::FamilyBase(state_detail::makeIdentity(debugName, "NotifierFamily", typeid(N)))
        , factory_(familyFactory(std::make_shared<const Make>(std::move(make))))
    { }

    NotifierProvider<N> operator()(K key) const
    {
        return NotifierProvider<N>(state_detail::ProviderId { identity(),
                                       std::make_shared<const state_detail::FamilyKey<K>>(std::move(key)) },
            factory_);
    }

    Override overrideWith(Make make) const
    {
        return Override(state_detail::ProviderId { identity(), nullptr },
            familyFactory(std::make_shared<const Make>(std::move(make))));
    }

private:
    static std::shared_ptr<const state_detail::ElementFactory> familyFactory(std::shared_ptr<const Make> make)
    {
        return state_detail::makeFactory([make](const state_detail::ProviderId& id) {
            auto key = std::static_pointer_cast<const state_detail::FamilyKey<K>>(id.key);
            auto bound = std::make_shared<const std::function<std::unique_ptr<N>()>>(
                [make, key] { return (*make)(key->value); });
            return std::make_unique<state_detail::NotifierElement<N>>(id, std::move(bound));
        });
    }

    std::shared_ptr<const state_detail::ElementFactory> factory_;
};

template <typename N> N& Ref::read(const NotifierAccess<N>& notifier)
{
    auto& core = this->core();
    state_detail::ContainerCore::Batch batch(core);
    return static_cast<state_detail::NotifierElement<N>&>(core.obtain(notifier.provider())).notifier();
}

template <typename N> N& ProviderContainer::read(const NotifierAccess<N>& notifier)
{
    state_detail::ContainerCore::Batch batch(core());
    return static_cast<state_detail::NotifierElement<N>&>(core().obtain(notifier.provider())).notifier();
}

} // namespace dovrenta
