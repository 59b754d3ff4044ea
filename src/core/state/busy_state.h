#pragma once

#include "core/state/run_action.h"

#include <QObject>

namespace dovrenta {

// Whether actions of one owner are under way: a child of the owner that runs
// them as runAction() does and is busy from the start of each until it has
// ended and its callbacks have run, so that an action started from a callback
// keeps the owner busy without a gap.
//
//   auto* saving = new BusyState(this);
//   connect(saving, &BusyState::changed, this, &ProfileEditor::redraw);
//   saving->run(repository->updateProfile(name), [this](const AppUser& saved) { show(saved); },
//               logFailure("Saving the profile"));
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
                const Ending ending { self };
                onDone(std::forward<decltype(result)>(result)...);
            },
            [self, onError = std::forward<OnError>(onError)](std::exception_ptr error) mutable {
                const Ending ending { self };
                onError(error);
            });
    }

Q_SIGNALS:
    // The busy state changed (an action began while none ran, or the last one ended).
    void changed(bool busy);

private:
    // Ends one action when it goes, also when its callback throws.
    struct Ending {
        QPointer<BusyState> state;
        ~Ending();
    };

    void begin();

    int running_ = 0;
};

} // namespace dovrenta
