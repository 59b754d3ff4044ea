#pragma once

// Pieces every provider kind shares: value equality, the Lifetime token,
// ProviderListenable (anything that can be read, watched and listened to),
// select(), overrides and family keys.

#include "core/state/async_value.h"
#include "core/state/detail/graph.h"
#include "core/state/state_errors.h"

#include <QDebug>
#include <QHash>
#include <QString>

#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace dovrenta {

namespace state_detail {

// Whether T's operator== can really be used: std::vector and std::optional
// declare it for any element type, so look inside them.
template <typename T> struct Comparable : std::bool_constant<std::equality_comparable<T>> { };
template <typename T, typename A> struct Comparable<std::vector<T, A>> : Comparable<T> { };
template <typename T> struct Comparable<std::optional<T>> : Comparable<T> { };
template <typename A, typename B>
struct Comparable<std::pair<A, B>> : std::bool_constant<Comparable<A>::value && Comparable<B>::value> { };
template <typename K, typename V, typename C, typename A>
struct Comparable<std::map<K, V, C, A>> : Comparable<V> { };

} // namespace state_detail

// When two values of a provider count as equal (equal new values notify nobody).
// By default operator== where the type has one (std::shared_ptr compares the
// pointers, i.e. identity); a type without it is never equal to a new value.
// Specialize it for a type that needs something else.
template <typename T> struct ValueEquality {
    static bool equal(const T& a, const T& b)
    {
        if constexpr (state_detail::Comparable<T>::value) {
            return a == b;
        } else {
            return false;
        }
    }
};

template <typename T> struct ValueEquality<AsyncValue<T>> {
    static bool equal(const AsyncValue<T>& a, const AsyncValue<T>& b)
    {
        if (a.isLoading() != b.isLoading() || a.error() != b.error() || a.hasValue() != b.hasValue()) {
            return false;
        }
        return !a.hasValue() || ValueEquality<T>::equal(a.value(), b.value());
    }
};

// A weak token of one build of a provider (or of one notifier instance): alive
// until that build is invalidated, rebuilt or its container destroyed. Copy it
// into a coroutine before the first co_await and check it after every one.
class Lifetime {
public:
    Lifetime() = default; // never alive
    explicit Lifetime(std::shared_ptr<const state_detail::GenerationState> state)
        : state_(std::move(state))
    { }
    bool alive() const { return state_ && state_->alive; }
    explicit operator bool() const { return alive(); }

private:
    std::shared_ptr<const state_detail::GenerationState> state_;
};

// Replaces a provider (or a whole family, or one family member) in one
// container; made by the providers' overrideWith...() and passed to the
// ProviderContainer constructor.
class Override {
public:
    Override(state_detail::ProviderId id, std::shared_ptr<const state_detail::ElementFactory> factory)
        : id_(std::move(id))
        , factory_(std::move(factory))
    { }
    const state_detail::ProviderId& id() const { return id_; }
    const std::shared_ptr<const state_detail::ElementFactory>& factory() const { return factory_; }

private:
    state_detail::ProviderId id_;
    std::shared_ptr<const state_detail::ElementFactory> factory_;
};

template <typename S, typename R> class Selection;

// Anything whose state of type S can be read, watched and listened to: every
// provider kind and every family member. Copies stand for the same provider.
template <typename S> class ProviderListenable : public state_detail::ProviderBase {
public:
    using State = S;

    // Watch (or listen to) one derived part of the state: dependents are
    // rebuilt, and listeners called, only when selector(state) changes.
    template <typename F, typename R = std::decay_t<std::invoke_result_t<F, const S&>>>
    Selection<S, R> select(F selector) const
    {
        return Selection<S, R>(
            *this, std::make_shared<const std::function<R(const S&)>>(std::move(selector)));
    }

protected:
    using state_detail::ProviderBase::ProviderBase;
};

template <typename S, typename R> class Selection {
public:
    Selection(ProviderListenable<S> source, std::shared_ptr<const std::function<R(const S&)>> selector)
        : source_(std::move(source))
        , selector_(std::move(selector))
    { }
    const ProviderListenable<S>& source() const { return source_; }
    R apply(const S& state) const { return (*selector_)(state); }
    const std::shared_ptr<const std::function<R(const S&)>>& selector() const { return selector_; }

private:
    ProviderListenable<S> source_;
    std::shared_ptr<const std::function<R(const S&)>> selector_;
};

namespace state_detail {

// The element of a provider whose state type is S.
template <typename S> class ValueElement : public ElementBase {
public:
    using ElementBase::ElementBase;

    // A copy of the state; rethrows the error of a failed build.
    S current() const
    {
        if (auto error = buildError()) {
            std::rethrow_exception(error);
        }
        if (!untypedValue()) {
            throw std::logic_error("provider has no value");
        }
        return *static_cast<const S*>(untypedValue().get());
    }
    const S* peek() const { return static_cast<const S*>(untypedValue().get()); }
    void publishValue(S value) { publish(std::make_shared<const S>(std::move(value))); }

protected:
    bool equalValues(const void* a, const void* b) const override
    {
        return ValueEquality<S>::equal(*static_cast<const S*>(a), *static_cast<const S*>(b));
    }
};

template <typename S> ValueElement<S>& typed(ElementBase& element)
{
    return static_cast<ValueElement<S>&>(element);
}

template <typename K> std::size_t hashKey(const K& key)
{
    if constexpr (requires { std::hash<K> {}(key); }) {
        return std::hash<K> {}(key);
    } else {
        return static_cast<std::size_t>(qHash(key));
    }
}

template <typename K> QString describeKey(const K& key)
{
    if constexpr (std::is_convertible_v<const K&, QString>) {
        return QString(key);
    } else if constexpr (requires(QDebug debug) { debug << key; }) {
        QString text;
        QDebug(&text).nospace().noquote() << key;
        return text;
    } else {
        return QStringLiteral("#%1").arg(hashKey(key));
    }
}

// A family key of type K: needs == and a hash (std::hash or qHash).
template <typename K> class FamilyKey final : public FamilyKeyBase {
public:
    explicit FamilyKey(K value)
        : value(std::move(value))
    { }
    std::size_t hash() const override { return hashKey(value); }
    bool equals(const FamilyKeyBase& other) const override
    {
        return value == static_cast<const FamilyKey&>(other).value;
    }
    QString describe() const override { return describeKey(value); }

    const K value;
};

template <typename K> const K& keyOf(const ProviderId& id)
{
    return static_cast<const FamilyKey<K>&>(*id.key).value;
}

// Compares the selected part of a dependency's state with the one last seen.
template <typename S, typename R> class SelectFilter final : public EdgeFilter {
public:
    explicit SelectFilter(std::shared_ptr<const std::function<R(const S&)>> selector)
        : selector_(std::move(selector))
    { }
    void remember(R selected) { last_ = std::make_unique<R>(std::move(selected)); }
    bool changed(const ElementBase& dependency) override
    {
        const S* state = static_cast<const S*>(dependency.untypedValue().get());
        if (dependency.buildError() || !state || !last_) {
            return true;
        }
        try {
            R next = (*selector_)(*state);
            const bool same = ValueEquality<R>::equal(*last_, next);
            *last_ = std::move(next);
            return !same;
        } catch (...) {
            return true;
        }
    }

private:
    std::shared_ptr<const std::function<R(const S&)>> selector_;
    std::unique_ptr<R> last_;
};

// For future(): the dependent cares only about a new run of the dependency.
class NewRunFilter final : public EdgeFilter {
public:
    explicit NewRunFilter(std::uint64_t buildCount)
        : buildCount_(buildCount)
    { }
    bool changed(const ElementBase& dependency) override { return dependency.buildCount() != buildCount_; }

private:
    std::uint64_t buildCount_;
};

// Calls fn(prev, next).
template <typename S, typename F> class ValueListener final : public ListenerCallback {
public:
    explicit ValueListener(F fn)
        : fn_(std::move(fn))
    { }
    void call(const void* prev, const void* next) override
    {
        fn_(*static_cast<const S*>(prev), *static_cast<const S*>(next));
    }

private:
    F fn_;
};

// Calls fn(prevSelected, nextSelected) when the selected part changes.
template <typename S, typename R, typename F> class SelectListener final : public ListenerCallback {
public:
    SelectListener(Selection<S, R> selection, std::unique_ptr<R> initial, F fn)
        : selection_(std::move(selection))
        , last_(std::move(initial))
        , fn_(std::move(fn))
    { }
    void call(const void*, const void* next) override
    {
        R selected = selection_.apply(*static_cast<const S*>(next));
        if (!last_) {
            last_ = std::make_unique<R>(std::move(selected));
            return;
        }
        if (ValueEquality<R>::equal(*last_, selected)) {
            return;
        }
        R prev = std::exchange(*last_, selected);
        fn_(prev, selected);
    }

private:
    Selection<S, R> selection_;
    std::unique_ptr<R> last_;
    F fn_;
};

// A provider's create function, shared so that a running coroutine keeps it
// (and the family key it was bound to) alive.
template <typename Result> using SharedCreate = std::shared_ptr<const std::function<Result(Ref&)>>;

template <typename Result, typename F> SharedCreate<Result> shareCreate(F&& fn)
{
    return std::make_shared<const std::function<Result(Ref&)>>(std::forward<F>(fn));
}

// Binds a family's create function to one key.
template <typename Result, typename K>
SharedCreate<Result> bindKey(
    std::shared_ptr<const std::function<Result(Ref&, const K&)>> create, const ProviderId& id)
{
    auto key = std::static_pointer_cast<const FamilyKey<K>>(id.key);
    return shareCreate<Result>(
        [create = std::move(create), key](Ref& ref) { return (*create)(ref, key->value); });
}

// An ElementFactory from a lambda (id) -> unique_ptr<ElementBase>.
template <typename F> class LambdaFactory final : public ElementFactory {
public:
    explicit LambdaFactory(F make)
        : make_(std::move(make))
    { }
    std::unique_ptr<ElementBase> create(const ProviderId& id) const override { return make_(id); }

private:
    F make_;
};

template <typename F> std::shared_ptr<const ElementFactory> makeFactory(F make)
{
    return std::make_shared<const LambdaFactory<F>>(std::move(make));
}

} // namespace state_detail
} // namespace dovrenta
