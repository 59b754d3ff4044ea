#pragma once

#include "core/state/run_action.h"

#include <QObject>

namespace dovrenta {

// Whether actions of one owner are under way: a child of the owner that runs
// them as runAction() does and is busy from the start of each until it ends.
// The busy state ends before the action's callbacks run, so they draw the
// owner as it is afterwards.
//
//   auto* saving = new BusyState(this);
//   connect(saving, &BusyState::changed, this, &ProfileEditor::redraw);
//   saving->run(repository->updateProfile(name), [this](const AppUser& saved) { show(saved); },
//               [](std::exception_ptr) {});
class BusyState : public QObject {
    Q_OBJECT

public:
    explicit BusyState(QObject* owner);

    bool isBusy() const { return running_ > 0; }

    template <typename T, typename OnDone, typename OnError>
    void run(QCoro::Task<T> task, OnDone&& onDone, OnError&& onError)
    {
        begin();
        const QPointer<BusyState> self(this);
        runAction(
            parent(), std::move(task),
            [self, onDone = std::forward<OnDone>(onDone)](auto&&... result) mutable {
                end(self);
                onDone(std::forward<decltype(result)>(result)...);
            },
            [self, onError = std::forward<OnError>(onError)](std::exception_ptr error) mutable {
                end(self);
                onError(error);
            });
    }

Q_SIGNALS:
    // The busy state changed (an action began while none ran, or the last one ended).
    void changed(bool busy);

private:
    void begin();
    static void end(const QPointer<BusyState>& self);

    int running_ = 0;
};

} // namespace dovrenta
