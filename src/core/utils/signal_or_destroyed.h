#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QPointer>

#include <coroutine>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>

namespace dovrenta {

// co_await SignalOrDestroyed(dialog, &QDialog::finished): resumes once, at the
// object's signal with its arguments, or with none when the object is
// destroyed first (then from the event loop, never inside its destructor).
// An object that is gone already resumes at once with none.
template <typename Object, typename... Args> class SignalOrDestroyed {
public:
    using Arguments = std::tuple<std::decay_t<Args>...>;

    SignalOrDestroyed(Object* object, void (Object::*signal)(Args...))
        : object_(object)
        , signal_(signal)
    { }

    bool await_ready() const noexcept { return object_.isNull(); }

    void await_suspend(std::coroutine_handle<> handle)
    {
        state_->handle = handle;
        QObject::connect(
            object_.data(), signal_, object_.data(), [state = state_](const std::decay_t<Args>&... args) {
                if (!state->resumed) {
                    state->arguments.emplace(args...);
                }
                resumeOnce(*state);
            });
        QObject::connect(object_.data(), &QObject::destroyed, qApp, [state = state_] {
            QMetaObject::invokeMethod(
                qApp, [state] { resumeOnce(*state); }, Qt::QueuedConnection);
        });
    }

    std::optional<Arguments> await_resume() const { return state_->arguments; }

private:
    struct State {
        std::coroutine_handle<> handle;
        std::optional<Arguments> arguments;
        bool resumed = false;
    };

    static void resumeOnce(State& state)
    {
        if (!state.resumed && state.handle) {
            state.resumed = true;
            state.handle.resume();
        }
    }

    QPointer<Object> object_;
    void (Object::*signal_)(Args...);
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace dovrenta
