// runAction and BusyState: an owner's actions whose continuations die with it.
#include "core/state/async_value.h"
#include "core/state/busy_state.h"
#include "gate.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace dovrenta {
namespace {

using test::Gate;

// Answers `value` (or fails when it is negative) once the gate opens.
QCoro::Task<int> answerAfter(std::shared_ptr<Gate> gate, int value)
{
    co_await test::wait(gate);
    if (value < 0) {
        throw std::runtime_error("refused");
    }
    co_return value;
}

struct Outcome {
    std::vector<int> done;
    std::vector<QString> failed;
};

TEST(RunActionTest, TheContinuationsRunOnlyWhileTheOwnerLives)
{
    const struct {
        int answer;
        bool ownerLeavesFirst;
        std::vector<int> done;
        std::vector<QString> failed;
    } cases[] = {
        { 7, false, { 7 }, {} },
        { -1, false, {}, { QStringLiteral("refused") } },
        { 7, true, {}, {} },
        { -1, true, {}, {} },
    };
    for (const auto& testCase : cases) {
        auto owner = std::make_unique<QObject>();
        auto gate = Gate::make();
        Outcome outcome;
        runAction(
            owner.get(), answerAfter(gate, testCase.answer), [&](int value) { outcome.done.push_back(value); },
            [&](std::exception_ptr error) { outcome.failed.push_back(describeException(error)); });
        if (testCase.ownerLeavesFirst) {
            owner.reset();
        }
        EXPECT_TRUE(outcome.done.empty() && outcome.failed.empty()) << "nothing before the task ends";
        gate->open();
        EXPECT_EQ(outcome.done, testCase.done) << testCase.answer << testCase.ownerLeavesFirst;
        EXPECT_EQ(outcome.failed, testCase.failed) << testCase.answer << testCase.ownerLeavesFirst;
    }
}

TEST(BusyStateTest, BusyFromTheFirstActionUntilTheLastEndsAndNoLongerBusyInTheCallbacks)
{
    QObject owner;
    auto* busy = new BusyState(&owner);
    std::vector<bool> changes;
    QObject::connect(busy, &BusyState::changed, busy, [&](bool now) { changes.push_back(now); });
    auto first = Gate::make();
    auto second = Gate::make();
    std::vector<bool> busyInCallbacks;
    const auto done = [&](int) { busyInCallbacks.push_back(busy->isBusy()); };
    const auto failed = [&](std::exception_ptr) { busyInCallbacks.push_back(busy->isBusy()); };

    busy->run(answerAfter(first, 1), done, failed);
    busy->run(answerAfter(second, -1), done, failed);
    EXPECT_TRUE(busy->isBusy());
    EXPECT_EQ(changes, std::vector<bool>({ true }));
    first->open();
    EXPECT_TRUE(busy->isBusy());
    second->open();
    EXPECT_FALSE(busy->isBusy());
    EXPECT_EQ(changes, std::vector<bool>({ true, false }));
    EXPECT_EQ(busyInCallbacks, std::vector<bool>({ true, false }));
}

} // namespace
} // namespace dovrenta
