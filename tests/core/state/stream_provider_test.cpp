// Stream, StreamController, StreamProvider and StreamFamily.
#include "core/state/providers.h"

#include "int_source.h"

#include "run_task.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace dovrenta {
namespace {

using test::IntSource;

TEST(StreamTest, BuffersUntilListenedThenDeliversSynchronously)
{
    StreamController<int> controller;
    controller.add(1);
    controller.add(2);
    std::vector<int> values;
    bool done = false;
    auto subscription
        = controller.stream().listen([&](const int& v) { values.push_back(v); }, {}, [&] { done = true; });
    EXPECT_EQ(values, std::vector<int>({ 1, 2 }));
    EXPECT_TRUE(controller.hasListener());
    controller.add(3);
    EXPECT_EQ(values, std::vector<int>({ 1, 2, 3 }));
    controller.close();
    EXPECT_TRUE(done);
    controller.add(4);
    EXPECT_EQ(values.size(), 3u);
    EXPECT_THROW(static_cast<void>(controller.stream().listen([](const int&) {})), std::logic_error);
}

TEST(StreamTest, CancellingRunsOnCancelAndDropsLaterEvents)
{
    StreamController<int> controller;
    int cancelled = 0;
    controller.onCancel([&] { ++cancelled; });
    std::vector<int> values;
    {
        auto subscription = controller.stream().listen([&](const int& v) { values.push_back(v); });
        controller.add(1);
    }
    EXPECT_EQ(cancelled, 1);
    EXPECT_TRUE(controller.isCancelled());
    controller.add(2);
    EXPECT_EQ(values, std::vector<int>({ 1 }));
}

TEST(StreamTest, ErrorsAndMap)
{
    StreamController<int> controller;
    bool sourceCancelled = false;
    controller.onCancel([&] { sourceCancelled = true; });
    std::vector<QString> events;
    auto subscription = controller.stream()
                            .map([](const int& v) {
                                if (v < 0) {
                                    throw std::runtime_error("negative");
                                }
                                return QString::number(v * 2);
                            })
                            .listen([&](const QString& v) { events.push_back(v); },
                                [&](std::exception_ptr e) { events.push_back(describeException(e)); });
    controller.add(2);
    controller.add(-1);
    controller.addError(std::runtime_error("broken"));
    controller.add(5);
    EXPECT_EQ(events,
        std::vector<QString>({ QStringLiteral("4"), QStringLiteral("negative"), QStringLiteral("broken"),
            QStringLiteral("10") }));
    subscription.cancel();
    EXPECT_TRUE(sourceCancelled);
}

TEST(StreamTest, AMappedStreamNobodyListensToGoesAway)
{
    std::weak_ptr<int> probe;
    {
        StreamController<int> controller;
        auto token = std::make_shared<int>(1);
        probe = token;
        auto mapped = controller.stream().map([token](const int& v) { return v + *token; });
        token.reset();
        EXPECT_FALSE(probe.expired());
    }
    EXPECT_TRUE(probe.expired());
}

TEST(StreamProviderTest, FollowsTheStreamsValuesAndErrors)
{
    StreamController<int> controller;
    const StreamProvider<int> count { [&](Ref&) { return controller.stream(); } };
    ProviderContainer container;
    std::vector<int> heard;
    auto subscription = container.listen(count, [&](const AsyncValue<int>&, const AsyncValue<int>& next) {
        if (next.hasValue() && !next.hasError()) {
            heard.push_back(next.value());
        }
    });
    EXPECT_TRUE(container.read(count).isLoading());
    controller.add(1);
    controller.add(1); // equal: nobody notified
    controller.add(2);
    EXPECT_EQ(heard, std::vector<int>({ 1, 2 }));
    controller.addError(std::runtime_error("queue table gone"));
    AsyncValue<int> failed = container.read(count);
    EXPECT_TRUE(failed.hasError());
    EXPECT_EQ(failed.value(), 2); // the last value is kept
    EXPECT_EQ(failed.errorMessage(), QStringLiteral("queue table gone"));
}

TEST(StreamProviderTest, ARebuildCancelsTheOldStreamAndListensToTheNewOne)
{
    const NotifierProvider<IntSource> source;
    std::vector<StreamController<int>> controllers;
    std::vector<int> cancelled;
    const StreamProvider<int> watched { [&](Ref& ref) {
        const int generation = ref.watch(source);
        StreamController<int> controller;
        controller.onCancel([&cancelled, generation] { cancelled.push_back(generation); });
        controller.add(generation * 100); // a first value right away
        controllers.push_back(controller);
        return controller.stream();
    } };
    ProviderContainer container;
    auto subscription = container.listen(watched, [](const AsyncValue<int>&, const AsyncValue<int>&) {});
    EXPECT_EQ(container.read(watched).value(), 0); // buffered value delivered within the build
    container.read(source.notifier()).set(1);
    EXPECT_EQ(cancelled, std::vector<int>({ 0 }));
    EXPECT_EQ(container.read(watched).value(), 100);
    controllers[0].add(-5); // the old stream is no longer heard
    EXPECT_EQ(container.read(watched).value(), 100);
    controllers[1].add(101);
    EXPECT_EQ(container.read(watched).value(), 101);
}

TEST(StreamProviderTest, FutureAwaitsTheFirstValue)
{
    StreamController<QString> controller;
    const StreamProvider<QString> locale { [&](Ref&) { return controller.stream(); } };
    ProviderContainer container;
    std::optional<QString> first;
    auto taskBody = [&]() -> QCoro::Task<> { first = co_await container.future(locale); };
    auto task = taskBody();
    EXPECT_FALSE(first);
    controller.add(QStringLiteral("ml"));
    EXPECT_EQ(first, QStringLiteral("ml"));
}

TEST(StreamProviderTest, FamiliesAndOverrides)
{
    const StreamFamily<QString, QString> preference { [](Ref&, const QString& area) {
        return Stream<QString>::of(QStringLiteral("pref-") + area);
    } };
    const StreamProvider<int> count { [](Ref&) { return Stream<int>(); } }; // never emits
    ProviderContainer container({ count.overrideWithValue(3) });
    EXPECT_EQ(container.read(preference(QStringLiteral("bill"))).value(), QStringLiteral("pref-bill"));
    EXPECT_EQ(container.read(preference(QStringLiteral("kot"))).value(), QStringLiteral("pref-kot"));
    EXPECT_EQ(container.read(count).value(), 3);

    ProviderContainer other({ preference.overrideWith([](Ref&, const QString&) {
        return Stream<QString>::failing(std::make_exception_ptr(std::runtime_error("x")));
    }) });
    EXPECT_TRUE(other.read(preference(QStringLiteral("bill"))).hasError());
}

TEST(StreamProviderTest, TheContainerCancelsItsStreamsWhenItDies)
{
    StreamController<int> controller;
    bool cancelled = false;
    controller.onCancel([&] { cancelled = true; });
    const StreamProvider<int> count { [&](Ref&) { return controller.stream(); } };
    {
        ProviderContainer container;
        container.read(count);
    }
    EXPECT_TRUE(cancelled);
    controller.add(1); // nobody there
}

} // namespace
} // namespace dovrenta
