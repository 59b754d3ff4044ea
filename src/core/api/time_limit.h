#pragma once

#include "core/utils/clock.h"

#include <QCoroTask>

#include <chrono>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>

namespace dovrenta {

class TimeLimitExceeded : public std::runtime_error {
public:
    TimeLimitExceeded()
        : std::runtime_error("The operation did not finish in time.")
    { }
};

namespace time_limit_detail {

template <typename T> struct Race {
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    bool settled = false;
    bool timedOut = false;
    std::optional<Value> value;
    std::exception_ptr error;
    std::coroutine_handle<> waiter;

    void settle()
    {
        settled = true;
        if (auto handle = std::exchange(waiter, nullptr)) {
            handle.resume();
        }
    }
};

template <typename T> QCoro::Task<> runTask(QCoro::Task<T> task, std::shared_ptr<Race<T>> race)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            if (!race->settled) {
                race->value.emplace();
            }
        } else {
            auto value = co_await std::move(task);
            if (!race->settled) {
                race->value.emplace(std::move(value));
            }
        }
    } catch (...) {
        // After the time limit nobody waits: a late failure is dropped.
        if (!race->settled) {
            race->error = std::current_exception();
        }
    }
    if (!race->settled) {
        race->settle();
    }
}

template <typename T> QCoro::Task<> runTimer(std::chrono::milliseconds limit, std::shared_ptr<Race<T>> race)
{
    co_await Clock::current().sleep(limit);
    if (!race->settled) {
        race->timedOut = true;
        race->settle();
    }
}

// Holds a plain pointer: the caller keeps the race alive.
template <typename T> struct RaceAwaiter {
    Race<T>* race;
    bool await_ready() const noexcept { return race->settled; }
    void await_suspend(std::coroutine_handle<> handle) const noexcept { race->waiter = handle; }
    void await_resume() const noexcept { }
};

} // namespace time_limit_detail

// Awaits `task` for at most `limit` of Clock::current() and throws
// TimeLimitExceeded when the limit passes first. The task itself runs on (a
// coroutine cannot be stopped from outside); whatever it does later is dropped.
template <typename T> QCoro::Task<T> withTimeLimit(QCoro::Task<T> task, std::chrono::milliseconds limit)
{
    auto race = std::make_shared<time_limit_detail::Race<T>>();
    time_limit_detail::runTask<T>(std::move(task), race);
    if (!race->settled) {
        time_limit_detail::runTimer<T>(limit, race);
    }
    time_limit_detail::RaceAwaiter<T> settling { race.get() };
    co_await settling;
    if (race->timedOut) {
        throw TimeLimitExceeded();
    }
    if (race->error) {
        std::rethrow_exception(race->error);
    }
    if constexpr (!std::is_void_v<T>) {
        co_return std::move(*race->value);
    }
}

} // namespace dovrenta
