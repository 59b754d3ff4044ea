// ConsumerScope: widget-side subscriptions that end with their owner.
#include "core/state/providers.h"

#include "int_source.h"

#include <gtest/gtest.h>

#include <QObject>

#include <memory>
#include <vector>

namespace dovrenta {
namespace {

using SourceFromOne = test::IntSourceOf<1>;

TEST(ConsumerScopeTest, WatchGivesTheCurrentValueAndLaterChanges)
{
    const NotifierProvider<SourceFromOne> source;
    ProviderContainer container;
    ConsumerScope scope(container);
    std::vector<int> seen;
    // The current value arrives as the return value and not through the callback, so a caller has
    // to use the result to show its first state.
    const int now = scope.watch(source, [&](int next) { seen.push_back(next); });
    EXPECT_EQ(now, 1);
    EXPECT_TRUE(seen.empty());
    scope.read(source.notifier()).set(2);
    EXPECT_EQ(seen, std::vector<int>({ 2 }));
    EXPECT_EQ(scope.read(source), 2);
}

TEST(ConsumerScopeTest, BindRunsNowAndOnEveryChangeOfTheStateOrOfTheSelectedPart)
{
    const NotifierProvider<SourceFromOne> source;
    ProviderContainer container;
    ConsumerScope scope(container);
    std::vector<int> states;
    std::vector<int> tens;
    // Unlike watch(), bind() also passes the current value to the callback, which is why both
    // lists hold one entry before anything changes.
    scope.bind(source, [&](int next) { states.push_back(next); });
    scope.bind(source.select([](int v) { return v / 10; }), [&](int next) { tens.push_back(next); });
    EXPECT_EQ(states, std::vector<int>({ 1 }));
    EXPECT_EQ(tens, std::vector<int>({ 0 }));

    // From a start of 1, the repeated 5 is no change and is not reported. The tens go 0, 0, 2, so
    // the selected part reports only the step to 25.
    for (const int value : { 5, 5, 25 }) {
        scope.read(source.notifier()).set(value);
    }
    EXPECT_EQ(states, std::vector<int>({ 1, 5, 25 }));
    EXPECT_EQ(tens, std::vector<int>({ 0, 2 }));
    scope.clear();
    // After clear() the scope can still read and write providers; only its subscriptions are gone,
    // and 40 reaches neither list.
    scope.read(source.notifier()).set(40);
    EXPECT_EQ(states.size(), 3u);
}

TEST(ConsumerScopeTest, SubscriptionsEndWithTheirOwner)
{
    const NotifierProvider<SourceFromOne> source;
    ProviderContainer container;
    auto owner = std::make_unique<QObject>();
    // The scope is a child of owner, and a QObject deletes its children, so it must not be deleted
    // here as well.
    auto* scope = new ConsumerScope(container, owner.get());
    int watched = 0;
    int listened = 0;
    int selected = 0;
    scope->watch(source, [&](int) { ++watched; });
    scope->listen(source, [&](int, int) { ++listened; });
    scope->watch(source.select([](int v) { return v / 10; }), [&](int) { ++selected; });
    EXPECT_EQ(scope->subscriptionCount(), 3);

    container.read(source.notifier()).set(5);
    EXPECT_EQ(watched, 1);
    EXPECT_EQ(listened, 1);
    EXPECT_EQ(selected, 0); // 5 / 10 == 1 / 10

    container.read(source.notifier()).set(25);
    EXPECT_EQ(selected, 1);

    owner.reset(); // deletes the scope with it
    // Goes through the container because the scope pointer dangles by now. With the subscriptions
    // still alive, 7 would have raised all three counters, as its tens part is 0 after 2.
    container.read(source.notifier()).set(7);
    EXPECT_EQ(watched, 2);
    EXPECT_EQ(listened, 2);
    EXPECT_EQ(selected, 1);
}

// The first callback destroys the scope during the notification, and the second subscription must
// then stay silent within that same round. A total of 1 also relies on the callbacks running in
// the order in which they were added.
TEST(ConsumerScopeTest, ACallbackMayDestroyItsOwnScope)
{
    const NotifierProvider<SourceFromOne> source;
    ProviderContainer container;
    auto scope = std::make_unique<ConsumerScope>(container);
    int calls = 0;
    scope->watch(source, [&](int) {
        ++calls;
        scope.reset(); // e.g. the widget closes itself on a change
    });
    scope->listen(source, [&](int, int) { ++calls; });
    container.read(source.notifier()).set(2);
    EXPECT_EQ(calls, 1);
    container.read(source.notifier()).set(3);
    EXPECT_EQ(calls, 1);
}

TEST(ConsumerScopeTest, ClearEndsEverySubscription)
{
    const NotifierProvider<SourceFromOne> source;
    ProviderContainer container;
    ConsumerScope scope(container);
    int calls = 0;
    // Subscribed but never notified before clear(), so a count above zero could only come from the
    // change after it.
    scope.listen(source, [&](int, int) { ++calls; });
    scope.clear();
    EXPECT_EQ(scope.subscriptionCount(), 0);
    container.read(source.notifier()).set(2);
    EXPECT_EQ(calls, 0);
}

} // namespace
} // namespace dovrenta
