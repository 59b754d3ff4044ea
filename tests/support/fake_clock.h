#pragma once

#include "core/utils/clock.h"

#include <coroutine>
#include <vector>

namespace dovrenta::test {

// A clock that stands still until the test moves it. While installed (it installs
// itself for its lifetime) every Clock::current() sleep waits for advance().
class FakeClock final : public Clock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 1, 15), QTime(6, 30), Qt::UTC));
    ~FakeClock() override;
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    QDateTime now() const override;
    std::chrono::milliseconds elapsed() const override { return elapsed_; }
    QCoro::Task<> sleep(std::chrono::milliseconds duration) override;

    // Moves time forward by `step`, waking every sleeper whose wait ends on the
    // way in the order of their deadlines (sleeps started by woken coroutines
    // count too), then sets the time to the end of the step.
    void advance(std::chrono::milliseconds step);
    // Sets the wall clock only, as a machine's clock is set: elapsed time and
    // the sleepers stay where they are.
    void setNow(const QDateTime& instant);

    // How many coroutines are sleeping on this clock, and the durations they asked for.
    int pendingSleeps() const;
    const std::vector<std::chrono::milliseconds>& requestedSleeps() const { return requested_; }

private:
    struct Sleeper;
    QDateTime now_;
    std::chrono::milliseconds elapsed_ { 0 };
    std::vector<Sleeper*> sleepers_;
    std::vector<std::chrono::milliseconds> requested_;
};

} // namespace dovrenta::test
