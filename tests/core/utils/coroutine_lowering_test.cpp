// Holds the compiler to the coroutine shapes the code base writes: each case
// runs one shape around a real suspension (the event loop resumes it) and
// counts the objects it makes and destroys. A compiler that lowers a shape
// with one destruction too many (GCC 12 does so for several of them) frees a
// Qt value still in use at the counter; here it fails the build's tests.

#include "run_task.h"

#include <QCoroTask>
#include <QCoroTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>

namespace dovrenta::coroutine_lowering_test {
namespace {

struct Census {
    int made = 0;
    int destroyed = 0;
};

Census census;

// Every way of coming to life counts as made, every end as destroyed.
struct Counted {
    explicit Counted(int value = 0)
        : v(value)
    {
        ++census.made;
    }
    Counted(const Counted& other)
        : v(other.v)
    {
        ++census.made;
    }
    Counted(Counted&& other) noexcept
        : v(other.v)
    {
        ++census.made;
    }
    Counted& operator=(const Counted&) = default;
    Counted& operator=(Counted&&) noexcept = default;
    ~Counted() { ++census.destroyed; }
    int v = 0;
};

struct Agg {
    int n = 0;
    Counted c;
};

// A value that is ready only once the event loop has turned.
QCoro::Task<int> later(int value = 1)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    co_return value;
}

QCoro::Task<std::optional<Counted>> laterNothing()
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    co_return std::nullopt;
}

int use(const std::function<int()>& f, int awaited)
{
    return f() + awaited;
}

int use2(const Agg& agg, int awaited)
{
    return agg.n + agg.c.v + awaited;
}

int take(const Counted& counted)
{
    return counted.v;
}

QCoro::Task<int> consume(Counted counted)
{
    const int awaited = co_await later();
    co_return counted.v + awaited;
}

struct Service {
    Counted held { 4 };
    QCoro::Task<int> run() const
    {
        const int awaited = co_await later();
        co_return held.v + awaited;
    }
};

QCoro::Task<int> lambdaBesideAwait()
{
    const Counted c(5);
    co_return use([c] { return c.v; }, co_await later());
}

QCoro::Task<int> aggregateBesideAwait()
{
    co_return use2(Agg { 1, Counted(2) }, co_await later());
}

struct Box {
    int n = 0;
    Counted c;
};

QCoro::Task<Box> boxLater()
{
    co_return Box { .n = co_await later(), .c = Counted(3) };
}

QCoro::Task<int> designatedInitializerHoldingAwait()
{
    const Box box = co_await boxLater();
    co_return box.n + box.c.v;
}

QCoro::Task<int> lambdaCoroutineAwaited()
{
    const Counted c(6);
    co_return co_await [c]() -> QCoro::Task<int> {
        const int awaited = co_await later();
        co_return c.v + awaited;
    }();
}

QCoro::Task<int> conditionalBesideAwait(bool first)
{
    co_return take(first ? Counted(co_await later(7)) : Counted(0));
}

QCoro::Task<int> valueOrBracedBesideAwait()
{
    co_return (co_await laterNothing()).value_or(Counted { 8 }).v;
}

QCoro::Task<int> constructorArgumentsHoldingAwait()
{
    const Counted made(co_await later(2));
    co_return made.v + take(Counted(co_await later(3)));
}

QCoro::Task<int> initializerHoldingAwait()
{
    const Agg agg { 1, Counted(co_await later(4)) };
    co_return agg.n + agg.c.v;
}

QCoro::Task<int> temporaryArgumentOfAwaited()
{
    co_return co_await consume(Counted(5));
}

QCoro::Task<int> memberCoroutineOfTemporary()
{
    co_return co_await Service().run();
}

// A co_await in a condition of a function that declares nothing: the code
// after the condition must run, once.
QCoro::Task<int> conditionOfBareFunction(int* reached)
{
    if (co_await later() == 1) {
        *reached += 1;
    }
    *reached += 10;
    co_return *reached;
}

QCoro::Task<int> conditionOnly()
{
    int reached = 0;
    co_return co_await conditionOfBareFunction(&reached);
}

} // namespace

TEST(CoroutineLoweringTest, EveryShapeDestroysWhatItMadeOnceAndComputesItsValue)
{
    struct Case {
        const char* shape;
        std::function<QCoro::Task<int>()> run;
        int value;
    };
    const Case cases[] = {
        { "a capturing lambda beside a co_await", lambdaBesideAwait, 6 },
        { "a braced aggregate beside a co_await", aggregateBesideAwait, 4 },
        { "a designated initializer holding a co_await", designatedInitializerHoldingAwait, 4 },
        { "a capturing lambda coroutine awaited", lambdaCoroutineAwaited, 7 },
        { "?: beside a co_await", [] { return conditionalBesideAwait(true); }, 7 },
        { "value_or(T {}) beside a co_await", valueOrBracedBesideAwait, 8 },
        { "a constructor's arguments holding a co_await", constructorArgumentsHoldingAwait, 5 },
        { "a braced initializer holding a co_await", initializerHoldingAwait, 5 },
        { "a temporary argument of the awaited coroutine", temporaryArgumentOfAwaited, 6 },
        { "the member coroutine of a temporary awaited", memberCoroutineOfTemporary, 5 },
        { "a co_await in a condition of a function that declares nothing", conditionOnly, 11 },
    };
    for (const Case& check : cases) {
        SCOPED_TRACE(check.shape);
        census = {};
        const int value = test::runTask(check.run());
        EXPECT_EQ(value, check.value);
        EXPECT_EQ(census.destroyed, census.made);
    }
}

} // namespace dovrenta::coroutine_lowering_test
