#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace dovrenta::test {

class TaskTimeout : public std::runtime_error {
public:
    TaskTimeout()
        : std::runtime_error("task did not finish in time")
    { }
};

namespace detail {

template <typename T> struct TaskOutcome {
    bool done = false;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value {};
    std::exception_ptr error;
    QEventLoop loop;
};

template <typename T> QCoro::Task<> drive(QCoro::Task<T> task, std::shared_ptr<TaskOutcome<T>> outcome)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
        } else {
            outcome->value.emplace(co_await std::move(task));
        }
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
    outcome->loop.quit();
}

} // namespace detail

// Runs `task` on the current thread's event loop until it finishes and returns
// its value (or rethrows its exception). Throws TaskTimeout when it takes longer
// than `timeout`. For tests only: product code never spins a nested loop.
template <typename T>
T runTask(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(20))
{
    auto outcome = std::make_shared<detail::TaskOutcome<T>>();
    auto driver = detail::drive<T>(std::move(task), outcome);
    if (!outcome->done) {
        QTimer::singleShot(timeout, &outcome->loop, &QEventLoop::quit);
        outcome->loop.exec();
    }
    if (!outcome->done) {
        throw TaskTimeout();
    }
    if (outcome->error) {
        std::rethrow_exception(outcome->error);
    }
    if constexpr (!std::is_void_v<T>) {
        return std::move(*outcome->value);
    }
}

// Processes events until `condition` holds or `timeout` passes; returns the condition.
template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    QEventLoop loop;
    QTimer poll;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition() || std::chrono::steady_clock::now() >= deadline) {
            loop.quit();
        }
    });
    if (condition()) {
        return true;
    }
    poll.start(5);
    loop.exec();
    return condition();
}

} // namespace dovrenta::test
