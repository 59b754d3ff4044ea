#pragma once

#include "core/state/run_action.h"

#include <QObject>
#include <QScopeGuard>
#include <QSet>
#include <QString>

#include <memory>

namespace dovrenta {

// Which things (an order, by its id) an owner is working on: one action at a
// time per key, busy from its start until it has ended and its callbacks have
// run. A second start for a busy key is refused, so that a repeated press or
// slide on the same thing runs nothing while the first one is under way.
//
//   if (!working->isBusy(order.id)) {
//       working->run(order.id, steps.deliver(order), [this](bool done) { confirm(done); },
//                    logFailure("Delivering an order"));
//   }
class BusyKeys : public QObject {
    Q_OBJECT

public:
    explicit BusyKeys(QObject* owner);

    bool isBusy(const QString& key) const { return running_.contains(key); }

    // Runs `task` as runAction() does, with `key` busy until it has ended. The
    // caller checks isBusy() before it makes the task (tasks start when made).
    template <typename T, typename OnDone, typename OnError>
    void run(const QString& key, QCoro::Task<T> task, OnDone&& onDone, OnError&& onError)
    {
        running_.insert(key);
        const auto ending = std::make_shared<Ending>(QPointer<BusyKeys>(this), key);
        runAction(
            parent(), std::move(task),
            [ending, onDone = std::forward<OnDone>(onDone)](auto&&... result) mutable {
                const auto release = qScopeGuard([&ending] { ending->release(); });
                onDone(std::forward<decltype(result)>(result)...);
            },
            [ending, onError = std::forward<OnError>(onError)](std::exception_ptr error) mutable {
                const auto release = qScopeGuard([&ending] { ending->release(); });
                onError(error);
            });
    }

private:
    // Frees the key once a callback has run (also when it throws), or when the
    // callbacks go unrun because the owner went first.
    struct Ending {
        Ending(QPointer<BusyKeys> keys, QString key);
        ~Ending() { release(); }
        void release();
        Ending(const Ending&) = delete;
        Ending& operator=(const Ending&) = delete;

        QPointer<BusyKeys> keys;
        QString key;
    };

    QSet<QString> running_;
};

} // namespace dovrenta
