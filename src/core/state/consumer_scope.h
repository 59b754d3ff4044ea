#pragma once

#include "core/state/provider_container.h"

#include <QObject>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace dovrenta {

template <typename N> class NotifierAccess;

// A widget's window on the container: its subscriptions end when the scope
// dies. Make it a child of the widget (new ConsumerScope(container, this)) or a
// member declared after everything its callbacks touch.
//
//   OrdersPage::OrdersPage(ProviderContainer& container, QWidget* parent) : QWidget(parent) {
//       auto* scope = new ConsumerScope(container, this);
//       scope->bind(offlineOrdersProvider, [this](const AsyncValue<QList<Order>>& orders) {
//           showOrders(orders);                // now, and again on every change
//       });
//       connect(refreshButton_, &QPushButton::clicked, this,
//               [scope] { scope->container().invalidate(offlineOrdersProvider); });
//   }
class ConsumerScope : public QObject {
    Q_OBJECT

public:
    explicit ConsumerScope(ProviderContainer& container, QObject* parent = nullptr);
    ~ConsumerScope() override;

    ProviderContainer& container() const { return *container_; }

    // Runs fn(state) now and fn(next) on every later change while this scope
    // lives: the one call a screen needs to show a provider.
    template <typename S, typename F> void bind(const ProviderListenable<S>& provider, F&& fn)
    {
        auto shared = std::make_shared<std::decay_t<F>>(std::forward<F>(fn));
        listen(provider, [shared](const S&, const S& next) { (*shared)(next); });
        (*shared)(container_->read(provider));
    }
    // The same for the selected part of a provider's state.
    template <typename S, typename R, typename F> void bind(const Selection<S, R>& selection, F&& fn)
    {
        auto shared = std::make_shared<std::decay_t<F>>(std::forward<F>(fn));
        listen(selection, [shared](const R&, const R& next) { (*shared)(next); });
        (*shared)(container_->read(selection));
    }

    // The current state; onChange(next) runs on every later change while this
    // scope lives.
    template <typename S, typename F> S watch(const ProviderListenable<S>& provider, F&& onChange)
    {
        auto subscription = container_->listen(
            provider, [fn = std::forward<F>(onChange)](const S&, const S& next) mutable { fn(next); });
        S current = container_->read(provider);
        subscriptions_.push_back(std::move(subscription));
        return current;
    }
    // The selected part now; onChange(next) runs when it changes.
    template <typename S, typename R, typename F> R watch(const Selection<S, R>& selection, F&& onChange)
    {
        auto subscription = container_->listen(
            selection, [fn = std::forward<F>(onChange)](const R&, const R& next) mutable { fn(next); });
        R current = container_->read(selection);
        subscriptions_.push_back(std::move(subscription));
        return current;
    }

    // onChange(prev, next) on every later change while this scope lives.
    template <typename S, typename F> void listen(const ProviderListenable<S>& provider, F&& onChange)
    {
        subscriptions_.push_back(container_->listen(provider, std::forward<F>(onChange)));
    }
    template <typename S, typename R, typename F> void listen(const Selection<S, R>& selection, F&& onChange)
    {
        subscriptions_.push_back(container_->listen(selection, std::forward<F>(onChange)));
    }

    template <typename S> S read(const ProviderListenable<S>& provider) const
    {
        return container_->read(provider);
    }
    template <typename N> N& read(const NotifierAccess<N>& notifier) const
    {
        return container_->read(notifier);
    }

    // Ends every subscription made so far.
    void clear();
    int subscriptionCount() const;

private:
    ProviderContainer* container_;
    std::vector<ProviderSubscription> subscriptions_;
};

} // namespace dovrenta
