#include "fake_clock.h"
#include "run_task.h"

#include <gtest/gtest.h>

#include <vector>

namespace dovrenta {
namespace {

using namespace std::chrono_literals;

QCoro::Task<> sleepThenRecord(std::chrono::milliseconds duration, int tag, std::vector<int>& woken)
{
    co_await Clock::current().sleep(duration);
    woken.push_back(tag);
}

TEST(FakeClockTest, WakesSleepersInDeadlineOrderAndOnlyWhenTheirTimeHasCome)
{
    test::FakeClock clock;
    const QDateTime start = clock.now();
    std::vector<int> woken;
    auto late = sleepThenRecord(60s, 2, woken);
    auto early = sleepThenRecord(15s, 1, woken);
    EXPECT_EQ(clock.pendingSleeps(), 2);

    clock.advance(14s);
    EXPECT_TRUE(woken.empty());
    clock.advance(1s);
    EXPECT_EQ(woken, std::vector<int>({ 1 }));
    clock.advance(1h);
    EXPECT_EQ(woken, std::vector<int>({ 1, 2 }));
    EXPECT_EQ(clock.now(), start.addSecs(3615));
    EXPECT_EQ(&Clock::current(), &clock);
}

QCoro::Task<> backOff(std::vector<QDateTime>& tries)
{
    for (auto wait : { 15s, 60s, 300s }) {
        co_await Clock::current().sleep(wait);
        tries.push_back(Clock::current().now());
    }
}

TEST(FakeClockTest, SleepsStartedByWokenCoroutinesRunWithinTheSameAdvance)
{
    test::FakeClock clock;
    const QDateTime start = clock.now();
    std::vector<QDateTime> tries;
    auto task = backOff(tries);
    clock.advance(10min);
    ASSERT_EQ(tries.size(), 3u);
    EXPECT_EQ(tries[0], start.addSecs(15));
    EXPECT_EQ(tries[1], start.addSecs(75));
    EXPECT_EQ(tries[2], start.addSecs(375));
    EXPECT_EQ(clock.requestedSleeps(), (std::vector<std::chrono::milliseconds> { 15s, 60s, 300s }));
}

TEST(SystemClockTest, SleepWaitsOnTheEventLoop)
{
    const auto started = std::chrono::steady_clock::now();
    test::runTask(Clock::current().sleep(40ms));
    // Qt's coarse timers may fire up to 5 % early.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 38ms);
}

} // namespace
} // namespace dovrenta
