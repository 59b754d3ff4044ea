#include "core/deeplink/app_link_intent_controller.h"
#include "core/engine/engine_context_provider.h"
#include "run_task.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace dovrenta {
namespace {

struct LinkCase {
    const char* link;
    std::optional<QString> tableId;
};

std::optional<QString> id(const char* text)
{
    return QString::fromUtf8(text);
}

void expectTableIds(const std::vector<LinkCase>& cases)
{
    for (const LinkCase& linkCase : cases) {
        EXPECT_EQ(
            AppLinkIntentController::tableIdFromLink(QString::fromUtf8(linkCase.link)), linkCase.tableId)
            << "link: " << linkCase.link;
    }
}

TEST(TableIdFromLinkTest, ReadsTheTableOfEveryLinkForm)
{
    expectTableIds({
        { "dovrenta://table/42", id("42") },
        { "brasvella://table/42", id("42") },
        { "tervanedelivery://table/42", id("42") },
        { "  dovrenta://table/9b2c1e40-5d7a-4f7e-9c3a-0a1b2c3d4e5f\n",
            id("9b2c1e40-5d7a-4f7e-9c3a-0a1b2c3d4e5f") },
        { "DOVRENTA://TABLE/42", id("42") },
        { "dovrenta://table/%20/42", id("42") },
        { "dovrenta://table//42/extra", id("42") },
        { "dovrenta://table/%2042%20", id("42") },
        { "https://order.example.in/open/tables/42", id("42") },
        { "http://localhost:8080/open/tables/T_7?x=1", id("T_7") },
        { "https://order.example.in/open/tables/42/extra", id("42") },
        { "https://order.example.in/#/open/tables/42", id("42") },
        { "ftp://files.example.in/menu#/open/tables/42", id("42") },
        { "dovrenta://home#open/tables/42", id("42") },
        { "https://order.example.in/admin/tables/42", id("42") },
        { "admin/tables/42", id("42") },
        { "/admin/tables/42", id("42") },
        // The first rule that applies gives the answer.
        { "https://order.example.in/open/tables/7#/open/tables/8", id("7") },
    });
}

TEST(TableIdFromLinkTest, OtherTextsAreNoTableLink)
{
    expectTableIds({
        { "", std::nullopt },
        { "   ", std::nullopt },
        { "dovrenta://table", std::nullopt },
        { "dovrenta://table/", std::nullopt },
        { "dovrenta://table/%20", std::nullopt },
        // An own-scheme table link is decided by its own rule alone.
        { "dovrenta://table/#/open/tables/42", std::nullopt },
        { "dovrenta://open/tables/42", std::nullopt },
        { "ftp://files.example.in/open/tables/42", std::nullopt },
        { "https://order.example.in/open/tables", std::nullopt },
        { "https://order.example.in/open/tables/", std::nullopt },
        { "https://order.example.in/tables/42", std::nullopt },
        { "https://order.example.in/#/open/tables", std::nullopt },
        { "mailto:admin/tables", std::nullopt },
        { "dovrenta://menu/42", std::nullopt },
        { "42", std::nullopt },
        { "http://[::1/open/tables/42", std::nullopt },
    });
}

TEST(TableIdFromLinkTest, OnlyAPlainIdIsATableId)
{
    const QString longest(128, u'a');
    EXPECT_EQ(
        AppLinkIntentController::tableIdFromLink(QStringLiteral("dovrenta://table/") + longest), longest);
    EXPECT_EQ(AppLinkIntentController::tableIdFromLink(QStringLiteral("dovrenta://table/a") + longest),
        std::nullopt);
    EXPECT_EQ(AppLinkIntentController::tableIdFromLink(
                  QStringLiteral("https://x.in/open/tables/") + QString(5000, u'7')),
        std::nullopt);

    expectTableIds({
        { "dovrenta://table/%2F", std::nullopt },
        { "dovrenta://table/..%2F..%2Fsettings", std::nullopt },
        { "dovrenta://table/../admin", std::nullopt },
        { "dovrenta://table/%2E%2E", std::nullopt },
        { "dovrenta://table/42%3Fx=1", std::nullopt },
        { "dovrenta://table/4%202", std::nullopt },
        { "dovrenta://table/'42'", std::nullopt },
        { "dovrenta://table/%2242%22", std::nullopt },
        { "dovrenta://table/42;drop", std::nullopt },
        { "dovrenta://table/%00", std::nullopt },
        { "dovrenta://table/%C3%A9", std::nullopt },
        { "https://x.in/open/tables/..", std::nullopt },
        { "https://x.in/open/tables/%2E%2E/settings", std::nullopt },
        { "https://x.in/open/tables/a%2Fb", std::nullopt },
        { "https://x.in/open/tables/%2042", std::nullopt },
        { "https://x.in/open/tables//", std::nullopt },
        { "https://x.in/#/open/tables/%2F", std::nullopt },
        { "https://x.in/#/open/tables/a b", std::nullopt },
        { "https://x.in/#/open/tables/'1'", std::nullopt },
        { "https://x.in/admin/tables/%22", std::nullopt },
        { "admin/tables/..", std::nullopt },
        { "admin/tables/", std::nullopt },
    });
}

// The host's side of the link channel, played by the test.
class AppLinkIntentControllerTest : public testing::Test {
protected:
    AppLinkIntentControllerTest()
    {
        hostEnd.setMethodCallHandler([this](MethodCall call) -> QCoro::Task<MethodResult> {
            if (call.method != QLatin1String("getInitialAppLink")) {
                co_return MethodResult::notImplemented();
            }
            ++initialLinkRequests;
            if (whileAsked) {
                co_await whileAsked();
            }
            co_return initialAnswer;
        });
    }

    // The controller, created as the root view creates it.
    ProviderContainer& start()
    {
        container.emplace(std::vector<Override> {
            engineContextProvider.overrideWithValue(EngineContext { registry, startArguments }) });
        subscription = container->listen(appLinkIntentControllerProvider,
            [this](const AppLinkIntentState&, const AppLinkIntentState& next) { published.push_back(next); });
        return *container;
    }

    AppLinkIntentState state() { return container->read(appLinkIntentControllerProvider); }
    AppLinkIntentController& controller()
    {
        return container->read(appLinkIntentControllerProvider.notifier());
    }

    void waitForInitialRequest()
    {
        ASSERT_TRUE(test::waitUntil([this] { return initialLinkRequests > 0; }));
    }
    // The initial ask is answered and, after it, nothing more is published.
    void settle()
    {
        waitForInitialRequest();
        test::runTask(hostEnd.invokeMethod(QStringLiteral("ping")));
    }

    void sendAppLink(const QVariant& link)
    {
        EXPECT_EQ(
            test::runTask(hostEnd.invokeMethod(QStringLiteral("appLink"), link)), MethodResult::success());
    }

    std::shared_ptr<MethodChannelRegistry> registry = std::make_shared<MethodChannelRegistry>();
    MethodChannel hostEnd { registry, AppLinkIntentController::channelName, ChannelSide::Host };
    MethodResult initialAnswer = MethodResult::success();
    // Runs while the host holds back its answer to "getInitialAppLink".
    std::function<QCoro::Task<>()> whileAsked;
    int initialLinkRequests = 0;
    QStringList startArguments;
    std::optional<ProviderContainer> container;
    ProviderSubscription subscription;
    std::vector<AppLinkIntentState> published;
};

AppLinkIntentState pending(const char* tableId, int revision)
{
    return { QString::fromUtf8(tableId), revision };
}

TEST_F(AppLinkIntentControllerTest, TheHostsLinkAtStartIsAskedForOnceAndBecomesThePendingTableLink)
{
    initialAnswer = MethodResult::success(QStringLiteral("dovrenta://table/42"));
    startArguments = { QStringLiteral("brasvella://table/9") };
    start();
    EXPECT_EQ(state(), AppLinkIntentState {});

    settle();
    EXPECT_EQ(state(), pending("42", 1));
    EXPECT_EQ(initialLinkRequests, 1);
    EXPECT_EQ(published, std::vector<AppLinkIntentState> { pending("42", 1) });
}

TEST_F(AppLinkIntentControllerTest, WithoutALinkFromTheHostTheFirstStartArgumentThatIsATableLinkIsPending)
{
    startArguments = { QStringLiteral("--verbose"), QStringLiteral("https://x.in/menu"),
        QStringLiteral("https://x.in/open/tables/..%2Fadmin"), QStringLiteral("brasvella://table/9"),
        QStringLiteral("dovrenta://table/10") };
    for (const MethodResult& answer : { MethodResult::success(),
             MethodResult::success(QStringLiteral("dovrenta://menu")), MethodResult::success(3) }) {
        initialAnswer = answer;
        start();
        settle();
        EXPECT_EQ(published, std::vector<AppLinkIntentState> { pending("9", 1) });
        published.clear();
    }
}

TEST_F(AppLinkIntentControllerTest, AHostThatCannotBeAskedLeavesTheStartArgumentsAlone)
{
    startArguments = { QStringLiteral("dovrenta://table/10") };
    initialAnswer = MethodResult::error(QStringLiteral("error"), QStringLiteral("Broken."));
    start();
    settle();
    EXPECT_EQ(state(), AppLinkIntentState {});

    hostEnd.setMethodCallHandler(nullptr);
    start();
    settle();
    EXPECT_EQ(state(), AppLinkIntentState {});
    EXPECT_TRUE(published.empty());
}

TEST_F(AppLinkIntentControllerTest, LaterLinksReplaceThePendingOneAndClearingKeepsTheRevision)
{
    start();
    settle();

    sendAppLink(QStringLiteral("https://order.example.in/open/tables/7"));
    EXPECT_EQ(state(), pending("7", 1));
    sendAppLink(QStringLiteral("dovrenta://table/8"));
    EXPECT_EQ(state(), pending("8", 2));

    controller().clear();
    EXPECT_EQ(state(), (AppLinkIntentState { std::nullopt, 2 }));
    controller().clear();

    // The same link again is a new arrival.
    sendAppLink(QStringLiteral("dovrenta://table/8"));
    sendAppLink(QStringLiteral("dovrenta://table/8"));
    EXPECT_EQ(published,
        (std::vector<AppLinkIntentState> {
            pending("7", 1), pending("8", 2), { std::nullopt, 2 }, pending("8", 3), pending("8", 4) }));
    EXPECT_EQ(initialLinkRequests, 1);
}

TEST_F(AppLinkIntentControllerTest, WhatIsNotATableLinkIsIgnoredAndEveryCallIsAnsweredWithoutAValue)
{
    start();
    settle();
    sendAppLink(QStringLiteral("dovrenta://table/5"));
    published.clear();

    sendAppLink(QStringLiteral("https://order.example.in/menu"));
    sendAppLink(QStringLiteral("dovrenta://table/..%2F..%2Fetc"));
    sendAppLink(QVariant());
    sendAppLink(QVariantList { QStringLiteral("dovrenta://table/6") });
    EXPECT_EQ(test::runTask(
                  hostEnd.invokeMethod(QStringLiteral("openTable"), QStringLiteral("dovrenta://table/6"))),
        MethodResult::success());

    EXPECT_EQ(state(), pending("5", 1));
    EXPECT_TRUE(published.empty());
}

TEST_F(AppLinkIntentControllerTest, ALinkThatArrivesWhileTheHostIsAskedKeepsTheRevisionsApart)
{
    initialAnswer = MethodResult::success(QStringLiteral("dovrenta://table/42"));
    whileAsked = [this]() -> QCoro::Task<> {
        const QString method = QStringLiteral("appLink");
        const QVariant link = QStringLiteral("dovrenta://table/7");
        co_await hostEnd.invokeMethod(method, link);
    };
    start();
    settle();
    EXPECT_EQ(published, (std::vector<AppLinkIntentState> { pending("7", 1), pending("42", 2) }));
}

TEST_F(AppLinkIntentControllerTest, TheApplicationsHandlerGoesWithTheContainer)
{
    start();
    settle();
    EXPECT_TRUE(registry->handler(AppLinkIntentController::channelName, ChannelSide::Application));

    subscription.close();
    container.reset();
    EXPECT_FALSE(registry->handler(AppLinkIntentController::channelName, ChannelSide::Application));
    EXPECT_EQ(
        test::runTask(hostEnd.invokeMethod(QStringLiteral("appLink"), QStringLiteral("dovrenta://table/1"))),
        MethodResult::notImplemented());
}

TEST_F(AppLinkIntentControllerTest, AnAnswerThatComesAfterTheControllerIsGoneIsDropped)
{
    initialAnswer = MethodResult::success(QStringLiteral("dovrenta://table/42"));
    whileAsked = [this]() -> QCoro::Task<> {
        subscription.close();
        container.reset();
        co_return;
    };
    start();
    settle();
    EXPECT_FALSE(container);
    EXPECT_TRUE(published.empty());
}

} // namespace
} // namespace dovrenta
