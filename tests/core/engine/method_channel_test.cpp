/*
 * Exercises MethodChannel through two handles, host and application, that share a registry and a
 * channel name. A call is queued on the event loop, finds the handler registered for the opposite
 * side when it is delivered, and completes the caller's task with a MethodResult. Handlers belong
 * to the registry's entry for a name and side, not to the handle that set them. Tests therefore
 * drive the loop with runTask or waitUntil before looking at results.
 */
#include "core/engine/method_channel.h"
#include "gate.h"
#include "run_task.h"

#include <QByteArray>
#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <coroutine>
#include <memory>
#include <stdexcept>
#include <vector>

namespace dovrenta {
namespace {

const QString linkChannel = QStringLiteral("test/links");

class MethodChannelTest : public testing::Test {
protected:
    std::shared_ptr<MethodChannelRegistry> registry = std::make_shared<MethodChannelRegistry>();
    MethodChannel host { registry, linkChannel, ChannelSide::Host };
    MethodChannel application { registry, linkChannel, ChannelSide::Application };
};

MethodCallHandler answerWith(MethodResult result)
{
    // The result is captured by value, so the handler can outlive the argument it was made from.
    return immediateHandler([result](const MethodCall&) { return result; });
}

TEST_F(MethodChannelTest, TheCallerReceivesWhatTheOtherSideAnswersWithItsValueIntact)
{
    const QVariantMap map { { QStringLiteral("table"), 42 }, { QStringLiteral("open"), true } };
    // One answer for each kind of value, from none at all to nested ones. The byte array is given
    // its length of 2 because its first byte is zero, and without a length the text would end
    // there.
    const std::vector<MethodResult> answers = {
        MethodResult::success(),
        MethodResult::success(true),
        MethodResult::success(7),
        MethodResult::success(2.5),
        MethodResult::success(QStringLiteral("dovrenta://table/42")),
        MethodResult::success(QByteArray("\x00\xff", 2)),
        MethodResult::success(QVariantList { 1, QStringLiteral("two"), QVariant() }),
        MethodResult::success(map),
        MethodResult::error(QStringLiteral("invalid_icon"), QStringLiteral("Cannot load restaurant icon.")),
        MethodResult::error(QStringLiteral("busy"), QStringLiteral("Later."), map),
        MethodResult::notImplemented(),
    };
    for (const MethodResult& answer : answers) {
        host.setMethodCallHandler(answerWith(answer));
        EXPECT_EQ(test::runTask(application.invokeMethod(QStringLiteral("any"))), answer);
    }
}

TEST_F(MethodChannelTest, TheHandlerSeesTheMethodAndArgumentOfTheCall)
{
    std::vector<MethodCall> seen;
    application.setMethodCallHandler([&seen](MethodCall call) -> QCoro::Task<MethodResult> {
        seen.push_back(call);
        co_return MethodResult::success();
    });
    test::runTask(host.invokeMethod(QStringLiteral("appLink"), QStringLiteral("dovrenta://table/42")));
    test::runTask(host.invokeMethod(QStringLiteral("ping")));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].method, QStringLiteral("appLink"));
    EXPECT_EQ(seen[0].arguments, QVariant(QStringLiteral("dovrenta://table/42")));
    EXPECT_EQ(seen[1].method, QStringLiteral("ping"));
    // A call made without an argument arrives with an invalid QVariant, not an empty string.
    EXPECT_FALSE(seen[1].arguments.isValid());
}

TEST_F(MethodChannelTest, ACallReachesOnlyTheOtherSideAndIsNotImplementedWithoutItsHandler)
{
    int hostCalls = 0;
    host.setMethodCallHandler([&hostCalls](MethodCall) -> QCoro::Task<MethodResult> {
        ++hostCalls;
        co_return MethodResult::success();
    });
    // The host's own handler never answers the host's calls.
    EXPECT_TRUE(test::runTask(host.invokeMethod(QStringLiteral("appLink"))).isNotImplemented());
    // The host's call looks for a handler on the application side, where none is set. The zero
    // shows that it did not fall back to the caller's own side.
    EXPECT_EQ(hostCalls, 0);

    // Another channel name reaches no handler at all.
    const MethodChannel elsewhere(registry, QStringLiteral("test/elsewhere"), ChannelSide::Application);
    // This handle is on the right side, but the host's handler is registered under linkChannel,
    // and the name has to match as well.
    EXPECT_TRUE(
        test::runTask(elsewhere.invokeMethod(QStringLiteral("getInitialSharedLocation"))).isNotImplemented());
    EXPECT_EQ(hostCalls, 0);

    EXPECT_TRUE(test::runTask(application.invokeMethod(QStringLiteral("x"))).isSuccess());
    EXPECT_EQ(hostCalls, 1);
}

TEST_F(MethodChannelTest, CallsAreDeliveredLaterOnTheEventLoopInTheOrderTheyWereMade)
{
    std::vector<QString> order;
    host.setMethodCallHandler([&order](MethodCall call) -> QCoro::Task<MethodResult> {
        order.push_back(call.method);
        co_return MethodResult::success();
    });
    auto first = application.invokeMethod(QStringLiteral("first"));
    auto second = application.invokeMethod(QStringLiteral("second"));
    // Written to the same list as the handler's entries, this marks the moment at which both calls
    // had returned to the caller.
    order.push_back(QStringLiteral("caller goes on"));
    EXPECT_FALSE(first.isReady());

    // Waiting for the second call alone is enough: the first was queued before it and is finished
    // by then.
    test::runTask(std::move(second));
    EXPECT_EQ(order,
        (std::vector<QString> {
            QStringLiteral("caller goes on"), QStringLiteral("first"), QStringLiteral("second") }));
    EXPECT_TRUE(first.isReady());
}

TEST_F(MethodChannelTest, ACallWhoseTaskIsDroppedIsStillDelivered)
{
    QStringList received;
    application.setMethodCallHandler([&received](MethodCall call) -> QCoro::Task<MethodResult> {
        received.append(call.arguments.toString());
        co_return MethodResult::success();
    });
    // The returned task is destroyed at the end of this statement, so delivery must not depend on
    // anyone holding it.
    host.invokeMethod(QStringLiteral("appLink"), QStringLiteral("dovrenta://table/7")); // not awaited
    EXPECT_TRUE(received.isEmpty());
    EXPECT_TRUE(test::waitUntil([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received, QStringList { QStringLiteral("dovrenta://table/7") });
}

TEST_F(MethodChannelTest, EachSideHasOneHandlerThatAnyHandleReplacesOrRemoves)
{
    host.setMethodCallHandler(answerWith(MethodResult::success(1)));
    const MethodChannel sameSide(registry, linkChannel, ChannelSide::Host);
    // Set through another handle, this replaces the handler that host installed, since both name
    // the same side of the same channel.
    sameSide.setMethodCallHandler(answerWith(MethodResult::success(2)));
    EXPECT_EQ(test::runTask(application.invokeMethod(QStringLiteral("m"))).value(), QVariant(2));

    // An empty handler removes the entry, although sameSide and not host had set the current one.
    host.setMethodCallHandler(nullptr);
    EXPECT_TRUE(test::runTask(application.invokeMethod(QStringLiteral("m"))).isNotImplemented());
    EXPECT_FALSE(registry->handler(linkChannel, ChannelSide::Host));
}

TEST_F(MethodChannelTest, AHandlerReplacedWhileAnsweringFinishesWithItsOwnState)
{
    test::Hold hold;
    auto capture = std::make_shared<QString>(QStringLiteral("first handler"));
    // The closure holds a copy of the shared pointer. Once the test resets its own, only the
    // running handler keeps the string alive, so reading it after the wait needs the replaced
    // handler to survive until its call ends.
    host.setMethodCallHandler([capture, &hold](MethodCall) -> QCoro::Task<MethodResult> {
        co_await hold.wait();
        co_return MethodResult::success(*capture);
    });
    auto pending = application.invokeMethod(QStringLiteral("m"));
    // The first handler must already be suspended before it is replaced; otherwise the call would
    // be delivered to the second one.
    ASSERT_TRUE(test::waitUntil([&] { return hold.isHolding(); }));
    host.setMethodCallHandler(answerWith(MethodResult::success(QStringLiteral("second handler"))));
    capture.reset();
    hold.release();
    EXPECT_EQ(test::runTask(std::move(pending)).value(), QVariant(QStringLiteral("first handler")));
}

TEST_F(MethodChannelTest, AnExceptionEscapingTheHandlerIsAnsweredAsAnError)
{
    host.setMethodCallHandler([](MethodCall) -> QCoro::Task<MethodResult> {
        // The co_return below is never reached, but it makes the lambda a coroutine, so the
        // exception is carried by the task instead of leaving the call directly.
        throw std::runtime_error("icon file is corrupt");
        co_return MethodResult::success();
    });
    const MethodResult result = test::runTask(application.invokeMethod(QStringLiteral("setWindowIcon")));
    EXPECT_TRUE(result.isError());
    // A general code is used, and the text of what() becomes the message.
    EXPECT_EQ(result.errorCode(), QStringLiteral("error"));
    EXPECT_EQ(result.errorMessage(), QStringLiteral("icon file is corrupt"));
}

TEST_F(MethodChannelTest, HandlesThatOutliveTheRegistryReachNobody)
{
    host.setMethodCallHandler(answerWith(MethodResult::success()));
    // Queued while a handler exists, but the registry is gone before delivery. The expected
    // notImplemented means that neither the handles nor the waiting call keep the registry alive.
    auto pending = application.invokeMethod(QStringLiteral("sent before the registry went"));
    registry.reset();
    EXPECT_TRUE(test::runTask(std::move(pending)).isNotImplemented());
    EXPECT_TRUE(test::runTask(application.invokeMethod(QStringLiteral("m"))).isNotImplemented());
    host.setMethodCallHandler(answerWith(MethodResult::success())); // harmless
}

} // namespace
} // namespace dovrenta
