/*
 * Runs sleeps on simulated time: sleep() lists a deadline counted from elapsed_ and suspends, and
 * advance() resumes the coroutine from inside its own call. The list holds plain pointers into
 * suspended frames, so an entry must leave it before its frame dies.
 */
#include "fake_clock.h"

#include <algorithm>

namespace dovrenta::test {

// Lives in the frame of a sleeping coroutine; it leaves the clock's list when
// the coroutine ends or is destroyed while asleep.
struct FakeClock::Sleeper {
    Sleeper(std::vector<Sleeper*>& registry, std::chrono::milliseconds due)
        : registry(registry)
        , deadline(due)
    {
        registry.push_back(this);
    }
    ~Sleeper() { std::erase(registry, this); }
    Sleeper(const Sleeper&) = delete;
    Sleeper& operator=(const Sleeper&) = delete;

    std::vector<Sleeper*>& registry;
    std::chrono::milliseconds deadline;
    std::coroutine_handle<> handle;
};

namespace {

struct SleepAwaiter {
    std::coroutine_handle<>& slot;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> awaiting) const noexcept { slot = awaiting; }
    void await_resume() const noexcept { }
};

} // namespace

FakeClock::FakeClock(QDateTime start)
    : now_(std::move(start))
{
    Clock::setCurrentForTesting(this);
}

FakeClock::~FakeClock()
{
    Clock::setCurrentForTesting(nullptr);
}

QDateTime FakeClock::now() const
{
    return now_;
}

QCoro::Task<> FakeClock::sleep(std::chrono::milliseconds duration)
{
    requested_.push_back(duration);
    // Even a zero sleep suspends here; advance(0) is enough to wake it.
    Sleeper sleeper(sleepers_, elapsed_ + duration);
    SleepAwaiter sleeping { sleeper.handle };
    co_await sleeping;
}

void FakeClock::advance(std::chrono::milliseconds step)
{
    const std::chrono::milliseconds target = elapsed_ + step;
    for (;;) {
        // Searched afresh each round, since a resumed coroutine may add or remove sleepers; among
        // equal deadlines the earliest listed wakes first.
        auto due = std::min_element(sleepers_.begin(), sleepers_.end(),
            [](Sleeper* a, Sleeper* b) { return a->deadline < b->deadline; });
        if (due == sleepers_.end() || (*due)->deadline > target) {
            break;
        }
        Sleeper* sleeper = *due;
        // Must come before the resume, which may destroy the sleeper and change the list.
        sleepers_.erase(due);
        if (sleeper->deadline > elapsed_) {
            now_ = now_.addMSecs((sleeper->deadline - elapsed_).count());
            elapsed_ = sleeper->deadline;
        }
        if (sleeper->handle) {
            sleeper->handle.resume();
        }
    }
    // Adds what the wake-ups left over: from 0, with sleepers due at 30 and 70 ms, advance(100)
    // moves time by 30, 40 and then 30.
    now_ = now_.addMSecs((target - elapsed_).count());
    elapsed_ = target;
}

void FakeClock::setNow(const QDateTime& instant)
{
    now_ = instant;
}

int FakeClock::pendingSleeps() const
{
    return static_cast<int>(sleepers_.size());
}

} // namespace dovrenta::test
