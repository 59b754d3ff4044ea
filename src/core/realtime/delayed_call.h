#pragma once

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

namespace dovrenta {

// One call after a delay on Clock::current(), unless it is cancelled or
// started again first. Destroying it cancels the call.
class DelayedCall {
public:
    DelayedCall() = default;
    DelayedCall(const DelayedCall&) = delete;
    DelayedCall& operator=(const DelayedCall&) = delete;
    ~DelayedCall() { cancel(); }

    // Replaces a pending call.
    void start(std::chrono::milliseconds delay, std::function<void()> call);
    void cancel();
    bool isPending() const { return pending_ && *pending_; }

private:
    static QCoro::Task<> run(
        std::chrono::milliseconds delay, std::shared_ptr<bool> pending, std::function<void()> call);

    std::shared_ptr<bool> pending_;
};

} // namespace dovrenta
