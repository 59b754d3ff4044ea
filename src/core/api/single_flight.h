#pragma once

#include <QCoroTask>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace dovrenta {

// Shares one run of an asynchronous operation among every caller that asks for
// it while it runs: the first call starts it, later calls wait for the same
// result (value or error). A call after the run has ended starts a new one.
// The run itself holds no reference to this object, so the object may die
// while a run is in flight.
template <typename T> class SingleFlight {
public:
    QCoro::Task<T> run(std::function<QCoro::Task<T>()> start)
    {
        if (!current_ || current_->done) {
            current_ = std::make_shared<Run>();
            drive(std::move(start), current_);
        }
        const std::shared_ptr<Run> run = current_;
        if (!run->done) {
            Awaiter waiting { run.get() };
            co_await waiting;
        }
        if (run->error) {
            std::rethrow_exception(run->error);
        }
        if constexpr (!std::is_void_v<T>) {
            co_return *run->value;
        }
    }

    bool running() const { return current_ && !current_->done; }

private:
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    struct Run {
        bool done = false;
        std::optional<Value> value;
        std::exception_ptr error;
        std::vector<std::coroutine_handle<>> waiters;
    };

    // Holds a plain pointer: the caller keeps the run alive.
    struct Awaiter {
        Run* run;
        bool await_ready() const noexcept { return run->done; }
        void await_suspend(std::coroutine_handle<> handle) const { run->waiters.push_back(handle); }
        void await_resume() const noexcept { }
    };

    static QCoro::Task<> drive(std::function<QCoro::Task<T>()> start, std::shared_ptr<Run> run)
    {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await start();
                run->value.emplace();
            } else {
                run->value.emplace(co_await start());
            }
        } catch (...) {
            run->error = std::current_exception();
        }
        run->done = true;
        for (std::coroutine_handle<> waiter : std::exchange(run->waiters, {})) {
            waiter.resume();
        }
    }

    std::shared_ptr<Run> current_;
};

} // namespace dovrenta
