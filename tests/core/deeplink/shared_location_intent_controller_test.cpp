/*
 * Runs a SharedLocationIntentController in a ProviderContainer against a host end played by the
 * fixture, both joined by one MethodChannelRegistry. Locations reach the controller in two ways:
 * as the host's answer to getInitialSharedLocation, asked at start, and as sharedLocation calls
 * the host sends later. Each accepted text raises the state's sequence, and a listener records
 * what is published. Delivery happens on the event loop, so a test calls start(), then settle(),
 * before it judges the state.
 */
#include "core/deeplink/shared_location_intent_controller.h"
#include "core/engine/engine_context_provider.h"
#include "run_task.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace dovrenta {
namespace {

// The host's side of the shared-location channel, played by the test.
class SharedLocationIntentControllerTest : public testing::Test {
protected:
    SharedLocationIntentControllerTest()
    {
        // Initial requests are counted before whileAsked runs, and initialAnswer is read after it,
        // so a test can change things between question and answer.
        hostEnd.setMethodCallHandler([this](MethodCall call) -> QCoro::Task<MethodResult> {
            if (call.method != QLatin1String("getInitialSharedLocation")) {
                co_return MethodResult::notImplemented();
            }
            ++initialRequests;
            if (whileAsked) {
                co_await whileAsked();
            }
            co_return initialAnswer;
        });
    }

    // The controller, created as the root view creates it.
    void start()
    {
        // emplace() destroys an earlier container before building the new one, which lets a test
        // call start() repeatedly. The override hands the controller the same registry that
        // hostEnd uses; otherwise the two ends would not meet.
        container.emplace(std::vector<Override> {
            engineContextProvider.overrideWithValue(EngineContext { registry, {} }) });
        subscription = container->listen(sharedLocationIntentControllerProvider,
            [this](const SharedLocationIntentState&, const SharedLocationIntentState& next) {
                published.push_back(next);
            });
    }

    SharedLocationIntentState state() { return container->read(sharedLocationIntentControllerProvider); }

    // The initial ask is answered and, after it, nothing more is published.
    void settle()
    {
        ASSERT_TRUE(test::waitUntil([this] { return initialRequests > 0; }));
        // Calls are delivered in the order they were made, so the ping's round trip gives the
        // initial answer time to arrive. What the ping returns does not matter.
        test::runTask(hostEnd.invokeMethod(QStringLiteral("ping")));
    }

    void share(const QVariant& text, const QString& method = QStringLiteral("sharedLocation"))
    {
        // Success is expected even for junk arguments and unknown methods: the controller ignores
        // them without reporting an error to the host.
        EXPECT_EQ(test::runTask(hostEnd.invokeMethod(method, text)), MethodResult::success());
    }

    std::shared_ptr<MethodChannelRegistry> registry = std::make_shared<MethodChannelRegistry>();
    // Built from registry, so it has to be declared after it.
    MethodChannel hostEnd { registry, SharedLocationIntentController::channelName, ChannelSide::Host };
    MethodResult initialAnswer = MethodResult::success();
    std::function<QCoro::Task<>()> whileAsked;
    int initialRequests = 0;
    std::optional<ProviderContainer> container;
    ProviderSubscription subscription;
    std::vector<SharedLocationIntentState> published;
};

SharedLocationIntentState sharedAt(const char* text, int sequence)
{
    // The expected location comes from sharedMapLocationFromText itself, so comparing with it
    // checks the text and the sequence. Parsed coordinates are checked field by field in the first
    // test.
    return { sharedMapLocationFromText(QString::fromUtf8(text)), sequence };
}

TEST_F(SharedLocationIntentControllerTest, TheHostsLocationAtStartIsAskedForOnceAndPublished)
{
    EXPECT_EQ(SharedLocationIntentController::channelName, u"online.brasvella/shared_location");
    initialAnswer = MethodResult::success(QStringLiteral(" geo:9.9816,76.2999\n"));
    start();
    // The question is still waiting on the event loop, so the state is the default one. The
    // answer's surrounding space and newline are gone from rawText later.
    EXPECT_EQ(state(), SharedLocationIntentState {});
    settle();

    ASSERT_TRUE(state().location);
    EXPECT_EQ(state().location->rawText, u"geo:9.9816,76.2999");
    EXPECT_EQ(state().location->mapLink, u"geo:9.9816,76.2999");
    EXPECT_EQ(state().location->latitude, 9.9816);
    EXPECT_EQ(state().location->longitude, 76.2999);
    EXPECT_EQ(state().sequence, 1);
    EXPECT_EQ(initialRequests, 1);
    // One entry means that listen() did not report the state it started from.
    EXPECT_EQ(published.size(), 1u);
}

TEST_F(SharedLocationIntentControllerTest, AHostThatCannotAnswerPublishesNothing)
{
    // No value, a blank text, no implementation and an error all count as no location.
    for (const MethodResult& answer : { MethodResult::success(), MethodResult::success(QStringLiteral("   ")),
             MethodResult::notImplemented(),
             MethodResult::error(QStringLiteral("error"), QStringLiteral("Broken.")) }) {
        initialAnswer = answer;
        start();
        settle();
        EXPECT_EQ(state(), SharedLocationIntentState {});
    }
    // The Windows host: no handler on its side at all.
    hostEnd.setMethodCallHandler(nullptr);
    start();
    // Without a host handler initialRequests no longer rises, so the ping alone drives the event
    // loop past the question.
    test::runTask(hostEnd.invokeMethod(QStringLiteral("ping")));
    EXPECT_EQ(state(), SharedLocationIntentState {});
    EXPECT_TRUE(published.empty());
}

TEST_F(SharedLocationIntentControllerTest, EverySharedTextIsANewArrivalAndClearingKeepsTheSequence)
{
    start();
    settle();

    share(QStringLiteral("https://maps.example/@9.98,76.29,17z"));
    // The same text again still counts: the sequence goes from 1 to 2, which makes the state
    // differ and notifies listeners.
    share(QStringLiteral("https://maps.example/@9.98,76.29,17z"));
    EXPECT_EQ(state(), sharedAt("https://maps.example/@9.98,76.29,17z", 2));
    container->read(sharedLocationIntentControllerProvider.notifier()).clear();
    EXPECT_EQ(state(), (SharedLocationIntentState { std::nullopt, 2 }));

    // A text without coordinates is still a location.
    share(QStringLiteral("Near the old temple"));
    EXPECT_EQ(state(), sharedAt("Near the old temple", 3));
    ASSERT_TRUE(state().location);
    EXPECT_FALSE(state().location->latitude);
    EXPECT_EQ(published,
        (std::vector<SharedLocationIntentState> { sharedAt("https://maps.example/@9.98,76.29,17z", 1),
            sharedAt("https://maps.example/@9.98,76.29,17z", 2), { std::nullopt, 2 },
            sharedAt("Near the old temple", 3) }));
}

TEST_F(SharedLocationIntentControllerTest, BlankTextsOtherMethodsAndJunkArgumentsChangeNothing)
{
    start();
    settle();
    share(QStringLiteral("geo:9.98,76.29"));
    published.clear();

    share(QVariant());
    share(QStringLiteral(" \n\t "));
    // The map and the list hold a valid text, yet only an argument that is itself a string is
    // taken.
    share(QVariantMap { { QStringLiteral("text"), QStringLiteral("geo:1,2") } });
    share(QVariantList { QStringLiteral("geo:1,2") });
    share(QStringLiteral("geo:1,2"), QStringLiteral("appLink"));
    // This method is a question for the host; sent the other way it delivers nothing.
    share(QStringLiteral("geo:1,2"), QStringLiteral("getInitialSharedLocation"));

    EXPECT_EQ(state(), sharedAt("geo:9.98,76.29", 1));
    EXPECT_TRUE(published.empty());
}

TEST_F(SharedLocationIntentControllerTest, TheHandlerGoesWithTheContainerAndALateAnswerIsDropped)
{
    start();
    settle();
    EXPECT_TRUE(registry->handler(SharedLocationIntentController::channelName, ChannelSide::Application));
    subscription.close();
    container.reset();
    EXPECT_FALSE(registry->handler(SharedLocationIntentController::channelName, ChannelSide::Application));

    initialAnswer = MethodResult::success(QStringLiteral("geo:9.98,76.29"));
    // Destroys the container while its question is still open, so the answer comes back to a
    // controller that is gone. The lambda stays in the fixture because a coroutine lambda reads
    // its captures from the closure object.
    whileAsked = [this]() -> QCoro::Task<> {
        subscription.close();
        container.reset();
        co_return;
    };
    start();
    settle();
    // An empty container proves that whileAsked really ran.
    EXPECT_FALSE(container);
    EXPECT_TRUE(published.empty());
}

} // namespace
} // namespace dovrenta
