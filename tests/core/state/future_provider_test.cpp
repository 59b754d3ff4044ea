// FutureProvider, FutureFamily, AsyncValue and future().
#include "core/state/providers.h"

#include "int_source.h"

#include "fake_clock.h"
#include "gate.h"
#include "run_task.h"

#include <gtest/gtest.h>

#include <QCoroTimer>

#include <memory>
#include <stdexcept>
#include <vector>

namespace dovrenta {
namespace {

using test::Gate;

using test::IntSource;

// Each run of the provider waits on its own gate; the test opens them.
struct Runs {
    // In the order in which the runs started, so an index picks a run and a test can let a newer
    // one finish before an older one.
    std::vector<std::shared_ptr<Gate>> gates;
    int started = 0;
    int finished = 0;
};

TEST(FutureProviderTest, LoadsThenHoldsTheData)
{
    Runs runs;
    const FutureProvider<int> answer { [&](Ref&) -> QCoro::Task<int> {
        // emplace_back returns a reference into the vector, and auto makes a copy of the shared
        // pointer. The coroutine needs that copy, since a later run may grow the vector and move
        // its elements.
        auto gate = runs.gates.emplace_back(Gate::make());
        ++runs.started;
        co_await test::wait(gate);
        ++runs.finished;
        co_return 42;
    } };
    ProviderContainer container;
    std::vector<std::pair<bool, bool>> transitions; // (next loading, next has value)
    // Listening starts the first run, but the initial loading state is not reported. The single
    // transition expected below is the one to loaded data.
    auto subscription = container.listen(answer, [&](const AsyncValue<int>&, const AsyncValue<int>& next) {
        transitions.emplace_back(next.isLoading(), next.hasValue());
    });
    // A snapshot: it does not follow the provider, so it has to be read again after the gate
    // opens.
    AsyncValue<int> state = container.read(answer);
    EXPECT_TRUE(state.isLoading());
    EXPECT_FALSE(state.hasValue());
    EXPECT_EQ(state.valueOrNull(), nullptr);
    // The coroutine resumes and finishes inside open(), so the result can be checked on the next
    // line without running an event loop.
    runs.gates[0]->open();
    state = container.read(answer);
    EXPECT_FALSE(state.isLoading());
    ASSERT_TRUE(state.hasValue());
    EXPECT_EQ(state.value(), 42);
    EXPECT_EQ(transitions, (std::vector<std::pair<bool, bool>> { { false, true } }));
    // The listener and both reads share one run.
    EXPECT_EQ(runs.started, 1);
}

TEST(FutureProviderTest, AnInvalidationDropsTheResultOfTheOlderRun)
{
    Runs runs;
    int run = 0;
    const FutureProvider<int> numbered { [&](Ref&) -> QCoro::Task<int> {
        // Taken before the wait, so each run keeps its own number: the first would deliver 100 and
        // the second 200, whichever finishes first.
        const int mine = ++run;
        auto gate = runs.gates.emplace_back(Gate::make());
        co_await test::wait(gate);
        co_return mine * 100;
    } };
    ProviderContainer container;
    std::vector<int> data;
    auto subscription = container.listen(numbered, [&](const AsyncValue<int>&, const AsyncValue<int>& next) {
        // Loading states are left out because value() throws on one that has no earlier value.
        if (!next.isLoading()) {
            data.push_back(next.value());
        }
    });
    container.invalidate(numbered); // a second run starts at once (listened to)
    ASSERT_EQ(runs.gates.size(), 2u);
    runs.gates[1]->open(); // the newer run finishes first
    EXPECT_EQ(container.read(numbered).value(), 200);
    runs.gates[0]->open(); // the older one finishes late: dropped
    EXPECT_EQ(container.read(numbered).value(), 200);
    EXPECT_EQ(data, std::vector<int>({ 200 }));
}

TEST(FutureProviderTest, ARebuildKeepsThePreviousValueWhileReloadingAndDropsTheOlderRun)
{
    Runs runs;
    const NotifierProvider<IntSource> source;
    const FutureProvider<int> tenfold { [&](Ref& ref) -> QCoro::Task<int> {
        // Watching ties the run to the source: each new source value starts another run, while
        // this one goes on with the value it has already read.
        const int value = ref.watch(source);
        auto gate = runs.gates.emplace_back(Gate::make());
        co_await test::wait(gate);
        co_return value * 10;
    } };
    ProviderContainer container;
    auto subscription = container.listen(tenfold, [](const AsyncValue<int>&, const AsyncValue<int>&) {});
    runs.gates[0]->open();
    EXPECT_EQ(container.read(tenfold).value(), 0);

    // Neither change waits for the run before it, so three runs exist now: the finished one for 0
    // and the open ones for 1 and 2.
    container.read(source.notifier()).set(1);
    container.read(source.notifier()).set(2);
    ASSERT_EQ(runs.gates.size(), 3u);
    AsyncValue<int> reloading = container.read(tenfold);
    EXPECT_TRUE(reloading.isLoading());
    EXPECT_TRUE(reloading.isReloading());
    ASSERT_TRUE(reloading.hasValue());
    EXPECT_EQ(reloading.value(), 0); // the previous value meanwhile

    // The newest run finishes first and gives 2 * 10 = 20. If the late result of the run for 1
    // were accepted, the value would fall back to 10.
    runs.gates[2]->open();
    runs.gates[1]->open(); // the run for 1 is stale
    EXPECT_EQ(container.read(tenfold).value(), 20);
    EXPECT_FALSE(container.read(tenfold).isLoading());
}

TEST(FutureProviderTest, ErrorsBecomeAsyncErrorsAndFutureRethrowsThem)
{
    bool fail = true;
    const FutureProvider<int> flaky { [&](Ref&) -> QCoro::Task<int> {
        // The short sleep makes the failure arrive after a real suspension, so future() has to
        // wait for it and runTask has to keep going until then.
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        if (fail) {
            throw std::runtime_error("Invalid restaurant configuration.");
        }
        co_return 5;
    } };
    ProviderContainer container;
    EXPECT_THROW(test::runTask(container.future(flaky)), std::runtime_error);
    AsyncValue<int> state = container.read(flaky);
    EXPECT_TRUE(state.hasError());
    EXPECT_FALSE(state.isLoading());
    EXPECT_EQ(state.errorMessage(), QStringLiteral("Invalid restaurant configuration."));
    // when() calls exactly one of the three handlers, here the one for errors, which gets the
    // exception as well as its message.
    const QString shown = state.when([](int) { return QStringLiteral("data"); },
        [](std::exception_ptr, const QString& message) { return message; },
        [] { return QStringLiteral("loading"); });
    EXPECT_EQ(shown, QStringLiteral("Invalid restaurant configuration."));
    // With no earlier value to fall back on, value() rethrows the stored exception.
    EXPECT_THROW(state.value(), std::runtime_error);

    // The flag is captured by reference, so the run started after the invalidation sees the new
    // value and returns 5.
    fail = false;
    container.invalidate(flaky);
    EXPECT_EQ(test::runTask(container.future(flaky)), 5);
}

TEST(FutureProviderTest, AFailedLoadShowsItsErrorAtOnceAndIsTriedAgainQuietlyWithDoublingWaits)
{
    using std::chrono::milliseconds;
    // Time moves only through advance(), so waits of many seconds can be checked to the
    // millisecond without real delay.
    test::FakeClock clock;
    int runs = 0;
    int loadingShown = 0;
    const FutureProvider<int> offline { [&](Ref&) -> QCoro::Task<int> {
        ++runs;
        throw std::runtime_error("The service cannot be reached.");
        // Never reached, yet needed: without a co_ keyword the lambda would be an ordinary
        // function, and the exception would leave the call itself instead of being stored in the
        // task.
        co_return 0;
    } };
    ProviderContainer container;
    // Switched on before the first listen, so that the very first failure is already followed by a
    // retry.
    container.retryFailedLoads();
    auto subscription = container.listen(offline, [&](const AsyncValue<int>&, const AsyncValue<int>& next) {
        loadingShown += next.isLoading() ? 1 : 0;
    });
    // Doubles from 200 ms up to 6400 ms and then stays there. The ten waits add up to 38.2
    // seconds.
    const std::vector<milliseconds> waits { milliseconds(200), milliseconds(400), milliseconds(800),
        milliseconds(1600), milliseconds(3200), milliseconds(6400), milliseconds(6400), milliseconds(6400),
        milliseconds(6400), milliseconds(6400) };
    for (std::size_t retry = 0; retry < waits.size(); ++retry) {
        const AsyncValue<int> shown = container.read(offline);
        EXPECT_FALSE(shown.isLoading()) << "the failure shows while a retry waits, retry " << retry;
        EXPECT_EQ(shown.errorMessage(), u"The service cannot be reached."_qs) << "retry " << retry;
        // Stopping one millisecond short and then taking the last step pins the exact moment of
        // the retry. In round 0 the count is still 1 after 199 ms and becomes 2 at 200 ms.
        clock.advance(waits[retry] - milliseconds(1));
        EXPECT_EQ(runs, int(retry) + 1) << "too early, retry " << retry;
        clock.advance(milliseconds(1));
        EXPECT_EQ(runs, int(retry) + 2) << "retry " << retry;
    }
    const AsyncValue<int> spent = container.read(offline);
    EXPECT_FALSE(spent.isLoading());
    EXPECT_EQ(spent.errorMessage(), u"The service cannot be reached."_qs);
    EXPECT_EQ(loadingShown, 0) << "the retries run behind the failure";
    // Far longer than the largest wait, so an eleventh retry would show up here. The total of 11
    // is the first try plus ten retries.
    clock.advance(std::chrono::minutes(5));
    EXPECT_EQ(runs, 11) << "ten retries, then no more";
    // Shows that these ten waits were the only ones asked for, with no further one begun after the
    // last failure.
    EXPECT_EQ(clock.requestedSleeps(), waits);
}

TEST(FutureProviderTest, NoRetryAfterAProgrammingErrorOrForTheUsersOwnReloadAndASuccessEndsTheRetries)
{
    enum class Case { programmingError, userReload, successOnRetry, invalidatedWhileWaiting, notEnabled };
    for (const Case which : { Case::programmingError, Case::userReload, Case::successOnRetry,
             Case::invalidatedWhileWaiting, Case::notEnabled }) {
        test::FakeClock clock;
        int runs = 0;
        // More than the runs that can happen in a minute of fake time, so the load keeps failing
        // until a case sets this to zero.
        int failuresLeft = 100;
        const FutureProvider<int> load { [&](Ref&) -> QCoro::Task<int> {
            ++runs;
            if (which == Case::programmingError) {
                // std::out_of_range is a std::logic_error, unlike the std::runtime_error below,
                // and this difference is what keeps it from being retried.
                throw std::out_of_range("row 7 of 3");
            }
            if (failuresLeft-- > 0) {
                throw std::runtime_error("offline");
            }
            co_return 7;
        } };
        ProviderContainer container;
        if (which != Case::notEnabled) {
            container.retryFailedLoads();
        }
        auto subscription = container.listen(load, [](const AsyncValue<int>&, const AsyncValue<int>&) {});
        switch (which) {
        case Case::programmingError:
        case Case::notEnabled:
            EXPECT_TRUE(container.read(load).hasError());
            EXPECT_FALSE(container.read(load).isLoading());
            break;
        case Case::userReload:
            // The retry pending from the first failure must not survive the reload either: the
            // count stays at 2 through the minute that follows the switch.
            container.reload(load);
            EXPECT_EQ(runs, 2);
            EXPECT_TRUE(container.read(load).hasError()) << "the user's own reload fails at once";
            EXPECT_FALSE(container.read(load).isLoading());
            break;
        case Case::successOnRetry:
            EXPECT_TRUE(container.read(load).hasError()) << "the failure shows after the first try";
            // Must be set before the clock moves, since the retry runs inside advance() and reads
            // it there.
            failuresLeft = 0;
            clock.advance(std::chrono::milliseconds(200));
            EXPECT_EQ(runs, 2);
            // valueOrNull() returns a null pointer when there is no value; the -1 then turns a
            // missing result into a failed comparison instead of a crash.
            EXPECT_EQ(container.read(load).valueOrNull() ? *container.read(load).valueOrNull() : -1, 7);
            break;
        case Case::invalidatedWhileWaiting:
            clock.advance(std::chrono::milliseconds(200)); // the first retry, failed again
            clock.advance(std::chrono::milliseconds(100)); // half of the 400 ms wait
            // The third run fails as well, and its first wait is 200 ms again. Had the count gone
            // on from the earlier failures, the wait would have been longer.
            container.invalidate(load); // a run of its own, with the count from the start
            EXPECT_EQ(runs, 3);
            clock.advance(std::chrono::milliseconds(199));
            EXPECT_EQ(runs, 3) << "the wait before it was dropped";
            clock.advance(std::chrono::milliseconds(1));
            EXPECT_EQ(runs, 4) << "200 ms after the invalidation";
            break;
        }
        // One minute is more than the 38.2 seconds a full series of retries takes, so whatever was
        // still due has happened by now.
        clock.advance(std::chrono::minutes(1));
        // The 13 runs are the three up to and including the invalidation and ten retries after it.
        // Both failures that are not retried stay at 1.
        const int expectedRuns = which == Case::successOnRetry ? 2
            : which == Case::userReload                        ? 2
            : which == Case::invalidatedWhileWaiting           ? 13
                                                               : 1;
        EXPECT_EQ(runs, expectedRuns) << int(which);
    }
}

TEST(FutureProviderTest, FutureFollowsAnInvalidationWhileWaiting)
{
    Runs runs;
    int run = 0;
    const FutureProvider<int> numbered { [&](Ref&) -> QCoro::Task<int> {
        const int mine = ++run;
        auto gate = runs.gates.emplace_back(Gate::make());
        co_await test::wait(gate);
        co_return mine;
    } };
    ProviderContainer container;
    std::optional<int> result;
    // The closure has a name because a coroutine lambda reaches its captures through the closure
    // object. A temporary one would be gone when the coroutine resumes.
    auto waitingBody = [&]() -> QCoro::Task<> { result = co_await container.future(numbered); };
    auto waiting = waitingBody();
    EXPECT_FALSE(result);
    container.invalidate(numbered); // the waiter keeps the provider listened: the new run starts
    ASSERT_EQ(runs.gates.size(), 2u);
    // Only the older run ends here. The waiter has to go on to the newer one, whose number is the
    // 2 expected at the end.
    runs.gates[0]->open();
    EXPECT_FALSE(result); // the old run's result is not the answer
    runs.gates[1]->open();
    EXPECT_EQ(result, 2);
}

TEST(FutureProviderTest, FutureOfASettledProviderDoesNotWait)
{
    const FutureProvider<QString> immediate { [](Ref&) -> QCoro::Task<QString> {
        co_return QStringLiteral("now");
    } };
    ProviderContainer container;
    EXPECT_EQ(container.read(immediate).value(), QStringLiteral("now")); // completed within the build
    std::optional<QString> result;
    auto taskBody = [&]() -> QCoro::Task<> { result = co_await container.future(immediate); };
    auto task = taskBody();
    // No event loop runs between the start of the task and this check, so the result can be here
    // only if future() completed without suspending.
    EXPECT_EQ(result, QStringLiteral("now"));
}

// The source starts at 0, so inner gives 1 and outer 2; after it is set to 4 they give 5 and 10.
// What rebuilds outer is a new run of inner, not inner merely finishing.
TEST(FutureProviderTest, ChainedFuturesRebuildOnANewRunOfWhatTheyAwait)
{
    Runs runs;
    const NotifierProvider<IntSource> source;
    int outerRuns = 0;
    const FutureProvider<int> inner { [&](Ref& ref) -> QCoro::Task<int> {
        const int value = ref.watch(source);
        auto gate = runs.gates.emplace_back(Gate::make());
        co_await test::wait(gate);
        co_return value + 1;
    } };
    const FutureProvider<int> outer { [&](Ref& ref) -> QCoro::Task<int> {
        ++outerRuns;
        // Going through ref and not the container is what makes outer depend on inner, besides
        // waiting for its result.
        const int value = co_await ref.future(inner);
        co_return value * 2;
    } };
    ProviderContainer container;
    auto subscription = container.listen(outer, [](const AsyncValue<int>&, const AsyncValue<int>&) {});
    EXPECT_TRUE(container.read(outer).isLoading());
    runs.gates[0]->open();
    EXPECT_EQ(container.read(outer).value(), 2);
    EXPECT_EQ(outerRuns, 1); // inner settling does not rebuild outer

    container.read(source.notifier()).set(4); // inner starts a new run: outer is rebuilt
    EXPECT_EQ(outerRuns, 2);
    EXPECT_TRUE(container.read(outer).isLoading());
    EXPECT_EQ(container.read(outer).value(), 2); // previous value kept
    runs.gates[1]->open();
    EXPECT_EQ(container.read(outer).value(), 10);
}

TEST(FutureProviderTest, AStaleRunMeetsADisposedRef)
{
    Runs runs;
    const FutureProvider<int> other { [](Ref&) -> QCoro::Task<int> { co_return 1; } };
    std::vector<QString> outcomes;
    const FutureProvider<int> p { [&](Ref& ref) -> QCoro::Task<int> {
        auto gate = runs.gates.emplace_back(Gate::make());
        co_await test::wait(gate);
        // The older run does not notice by itself that it was replaced. It finds out when it uses
        // its Ref again after the wait, and the exception ends it before it can act on outdated
        // state.
        try {
            ref.read(other);
            outcomes.push_back(QStringLiteral("read"));
        } catch (const ProviderDisposedError&) {
            outcomes.push_back(QStringLiteral("disposed"));
            // Rethrown so that the stale run ends as a failure; the error does not reach the
            // provider, whose value at the end is the 1 of the newer run.
            throw;
        }
        co_return 1;
    } };
    ProviderContainer container;
    container.read(p);
    container.invalidate(p);
    // Nobody listens to p, so this read makes sure that the second run exists before its gate is
    // opened.
    container.read(p);
    runs.gates[0]->open();
    runs.gates[1]->open();
    EXPECT_EQ(outcomes, std::vector<QString>({ QStringLiteral("disposed"), QStringLiteral("read") }));
    EXPECT_EQ(container.read(p).value(), 1);
}

TEST(FutureProviderTest, FamilyMembersRunIndependentlyAndKeepTheirKey)
{
    std::map<QString, std::shared_ptr<Gate>> gates;
    // The id is taken by value because it is read again after the wait, when the argument of the
    // call may be gone.
    const FutureFamily<QString, QString> bill { [&](Ref&, QString billId) -> QCoro::Task<QString> {
        auto gate = Gate::make();
        gates[billId] = gate;
        co_await test::wait(gate);
        co_return QStringLiteral("bill ") + billId; // its own key after the wait
    } };
    ProviderContainer container;
    container.read(bill(QStringLiteral("b1")));
    container.read(bill(QStringLiteral("b2")));
    // The member requested second finishes first, which shows that the other one neither blocks it
    // nor takes its result.
    gates[QStringLiteral("b2")]->open();
    EXPECT_TRUE(container.read(bill(QStringLiteral("b1"))).isLoading());
    EXPECT_EQ(container.read(bill(QStringLiteral("b2"))).value(), QStringLiteral("bill b2"));
    gates[QStringLiteral("b1")]->open();
    EXPECT_EQ(container.read(bill(QStringLiteral("b1"))).value(), QStringLiteral("bill b1"));
}

TEST(FutureProviderTest, OverridesGiveDataAtOnceOrAnotherCoroutine)
{
    const FutureProvider<int> remote { [](Ref&) -> QCoro::Task<int> {
        // Long enough that the original body could never deliver in time: if an override were
        // ignored, the read would still be loading and value() would throw.
        co_await QCoro::sleepFor(std::chrono::hours(1));
        co_return 0;
    } };
    const FutureFamily<int, int> remoteFamily { [](Ref&, int) -> QCoro::Task<int> {
        co_await QCoro::sleepFor(std::chrono::hours(1));
        co_return 0;
    } };
    ProviderContainer container({
        remote.overrideWithValue(3),
        remoteFamily.overrideWith([](Ref&, int k) -> QCoro::Task<int> { co_return k + 1; }),
    });
    EXPECT_EQ(container.read(remote).value(), 3);
    // The replacement coroutine receives the key as well, so 9 gives 10, and it completes within
    // the read because it never suspends.
    EXPECT_EQ(container.read(remoteFamily(9)).value(), 10);
}

TEST(FutureProviderTest, AFutureStillWaitingWhenTheContainerDiesEndsWithProviderDisposedError)
{
    Runs runs;
    const FutureProvider<int> never { [&](Ref&) -> QCoro::Task<int> {
        auto gate = runs.gates.emplace_back(Gate::make());
        co_await test::wait(gate);
        co_return 1;
    } };
    // Held by pointer so that the container can be destroyed while the coroutine is still waiting
    // on it.
    auto container = std::make_unique<ProviderContainer>();
    bool disposed = false;
    bool done = false;
    auto waitingBody = [&]() -> QCoro::Task<> {
        try {
            co_await container->future(never);
        } catch (const ProviderDisposedError&) {
            disposed = true;
        }
        // Set on either way out of the wait, so the test can tell a coroutine that ended without
        // the exception from one that never resumed.
        done = true;
    };
    auto waiting = waitingBody();
    container.reset();
    EXPECT_FALSE(done); // delivered from the event loop, not inside the destructor
    EXPECT_TRUE(test::waitUntil([&] { return done; }));
    EXPECT_TRUE(disposed);
    runs.gates[0]->open(); // the run finishing after its container died touches nothing
}

TEST(FutureProviderTest, AsyncValueStates)
{
    const auto loading = AsyncValue<int>::loading();
    EXPECT_TRUE(loading.isLoading());
    EXPECT_FALSE(loading.isReloading());
    // A loading state without an earlier value has neither data nor an exception to rethrow, so
    // asking for the value is reported as a logic error.
    EXPECT_THROW(loading.value(), std::logic_error);
    const auto data = AsyncValue<int>::data(4);
    EXPECT_EQ(data, AsyncValue<int>::data(4));
    EXPECT_NE(data, AsyncValue<int>::data(5));
    EXPECT_NE(data, loading);
    // A loading state that carries a previous value is what counts as reloading; the plain one
    // above does not.
    const auto reloading = AsyncValue<int>::loading().withPrevious(data);
    EXPECT_TRUE(reloading.isReloading());
    EXPECT_EQ(reloading.value(), 4);
    // A previous value takes precedence over the error: value() returns 4 here and does not throw,
    // while hasError() and the message still report the failure.
    const auto failed
        = AsyncValue<int>::error(std::make_exception_ptr(std::runtime_error("boom"))).withPrevious(data);
    EXPECT_TRUE(failed.hasError());
    EXPECT_EQ(failed.value(), 4);
    EXPECT_EQ(failed.errorMessage(), QStringLiteral("boom"));
    // An int can be thrown but has no what(), so a fixed text takes the place of the message.
    EXPECT_EQ(
        AsyncValue<int>::error(std::make_exception_ptr(42)).errorMessage(), QStringLiteral("Unknown error"));
}

} // namespace
} // namespace dovrenta
