#pragma once

#include <coroutine>
#include <memory>
#include <utility>
#include <vector>

namespace dovrenta::test {

// Note for coroutine lambdas in tests: name the lambda (auto body = [&]() ->
// QCoro::Task<> {...}; auto task = body();). Calling a temporary lambda leaves
// the suspended frame pointing at its destroyed captures.
//
// A one-shot latch a coroutine can co_await; the test opens it, resuming the
// waiters synchronously. Hold it by shared_ptr in the coroutine's frame.
class Gate {
public:
    struct Awaiter {
        std::shared_ptr<Gate> gate;
        bool await_ready() const noexcept { return gate->open_; }
        void await_suspend(std::coroutine_handle<> handle) { gate->waiting_.push_back(handle); }
        void await_resume() const noexcept { }
    };

    static std::shared_ptr<Gate> make() { return std::make_shared<Gate>(); }

    void open()
    {
        open_ = true;
        auto waiting = std::move(waiting_);
        waiting_.clear();
        for (auto handle : waiting) {
            handle.resume();
        }
    }
    bool isOpen() const { return open_; }
    bool hasWaiters() const { return !waiting_.empty(); }

private:
    bool open_ = false;
    std::vector<std::coroutine_handle<>> waiting_;
};

inline Gate::Awaiter wait(const std::shared_ptr<Gate>& gate)
{
    return Gate::Awaiter { gate };
}

// Holds the one coroutine that awaits it until the test releases it; awaited
// again, it holds the next one.
class Hold {
public:
    struct Awaiter {
        Hold* hold;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) const noexcept { hold->waiting_ = handle; }
        void await_resume() const noexcept { }
    };

    Awaiter wait() { return Awaiter { this }; }
    bool isHolding() const { return bool(waiting_); }
    void release() { std::exchange(waiting_, {}).resume(); }

private:
    std::coroutine_handle<> waiting_;
};

} // namespace dovrenta::test
