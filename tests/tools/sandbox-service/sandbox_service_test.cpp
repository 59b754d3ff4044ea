#include "sandbox_service.h"

#include "https_test_client.h"
#include "run_task.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace dovrenta;
using namespace dovrenta::sandbox;
using namespace std::chrono_literals;
using test::HttpsAnswer;
using test::HttpsTestClient;

namespace {

const QByteArray kHealthEnvelope
    = R"({"status":true,"code":100,"message":"","data":{"ok":true},"misc":{},"errors":[]})";
const QString kHealthPath = QStringLiteral("/api/v1/health");

class SandboxServiceTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_NE(service_.start(), 0); }

    QUrl url(const QString& pathAndQuery) const { return service_.baseUrl().resolved(QUrl(pathAndQuery)); }
    HttpsAnswer get(const QString& path) { return client_.send("GET", url(path)); }

    SandboxService service_;
    HttpsTestClient client_ { service_.caCertificate() };
};

TEST_F(SandboxServiceTest, AnswersHealthOverTlsToAClientThatTrustsOnlyTheSandboxAuthority)
{
    EXPECT_EQ(service_.baseUrl(), QUrl(QStringLiteral("https://localhost:%1/api/v1").arg(service_.port())));
    // The server certificate names both the host name and the loopback address.
    for (const QString& host : { QStringLiteral("localhost"), QStringLiteral("127.0.0.1") }) {
        QUrl health = url(kHealthPath);
        health.setHost(host);
        const HttpsAnswer answer = client_.send("GET", health);
        EXPECT_EQ(answer.error, QNetworkReply::NoError) << host.toStdString();
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.contentType, "application/json");
        EXPECT_EQ(answer.body, kHealthEnvelope);
    }
}

TEST_F(SandboxServiceTest, ClientThatDoesNotTrustTheSandboxAuthorityFailsWithAnSslError)
{
    HttpsTestClient stranger;
    const HttpsAnswer answer = stranger.send("GET", url(kHealthPath));
    EXPECT_EQ(answer.error, QNetworkReply::SslHandshakeFailedError);
    EXPECT_EQ(answer.status, 0);
    EXPECT_TRUE(service_.requestLog().isEmpty());
}

TEST_F(SandboxServiceTest, RequestLogKeepsEveryRequestInOrderUntilCleared)
{
    const QByteArray body = R"({"tenant_id":"DOVR2026"})";
    client_.send("POST", url(QStringLiteral("/api/v1/tenants/resolve?page=2&q=a%20b")), body,
        { { "Content-Type", "application/json" }, { "X-Tenant-Token", "token-1" } });
    get(kHealthPath);

    const QList<SandboxRequest>& entries = service_.requestLog().entries();
    ASSERT_EQ(entries.size(), 2);
    const SandboxRequest& post = entries[0];
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.path, QStringLiteral("/api/v1/tenants/resolve"));
    EXPECT_EQ(post.query.queryItemValue(QStringLiteral("page")), QStringLiteral("2"));
    EXPECT_EQ(post.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), QStringLiteral("a b"));
    EXPECT_EQ(post.header("x-tenant-token"), QByteArray("token-1"));
    EXPECT_EQ(post.header("Authorization"), std::nullopt);
    EXPECT_EQ(post.body, body);
    ASSERT_TRUE(post.json());
    EXPECT_EQ(post.json()->value("tenant_id", ""), "DOVR2026");
    EXPECT_EQ(entries[1].method, "GET");
    EXPECT_EQ(entries[1].path, kHealthPath);
    EXPECT_TRUE(entries[1].body.isEmpty());

    service_.requestLog().clear();
    get(kHealthPath);
    EXPECT_EQ(service_.requestLog().size(), 1);
}

TEST_F(SandboxServiceTest, OverridesAnswerInsteadOfTheRouteUntilCleared)
{
    const QByteArray page = "<!DOCTYPE html><html><body><h1>502 Bad Gateway</h1></body></html>";
    const QByteArray failure = R"({"status":false,"code":300,"message":"Down"})";
    struct Case {
        const char* name;
        ResponseOverride override;
        QByteArray overriddenMethod;
        QByteArray requestMethod;
        int status;
        QByteArray contentType;
        QByteArray body;
    };
    const Case cases[] = {
        { "envelope", ResponseOverride::answer({ 503, "application/json", failure }), {}, "GET", 503,
            "application/json", failure },
        { "html page", ResponseOverride::answer(SandboxReply::html(502, page)), {}, "GET", 502,
            "text/html; charset=utf-8", page },
        { "empty 500", ResponseOverride::answer(SandboxReply::empty(500)), "GET", "GET", 500, {}, {} },
        { "status beyond 599", ResponseOverride::answer(SandboxReply::empty(600)), {}, "GET", 600, {}, {} },
        { "other method untouched", ResponseOverride::answer(SandboxReply::empty(500)), "POST", "GET", 200,
            "application/json", kHealthEnvelope },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service_.setOverride(kHealthPath, c.override, c.overriddenMethod);
        const HttpsAnswer answer = client_.send(c.requestMethod, url(kHealthPath));
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.contentType, c.contentType);
        EXPECT_EQ(answer.body, c.body);

        service_.clearOverrides();
        EXPECT_EQ(get(kHealthPath).body, kHealthEnvelope);
    }
}

TEST_F(SandboxServiceTest, HangNeverAnswersUntilTheClientGivesUpOrTheServiceStops)
{
    service_.setOverride(kHealthPath, ResponseOverride::hang());
    const HttpsAnswer timedOut = client_.send("GET", url(kHealthPath), {}, {}, 300ms);
    EXPECT_EQ(timedOut.error, QNetworkReply::OperationCanceledError);
    EXPECT_EQ(timedOut.status, 0);
    EXPECT_EQ(service_.requestLog().size(), 1);

    const std::unique_ptr<QNetworkReply> waiting = client_.start("GET", url(kHealthPath));
    ASSERT_TRUE(test::waitUntil([&] { return service_.requestLog().size() == 2; }));
    service_.stop();
    // The client may try once more on a fresh connection, which the stopped service refuses.
    ASSERT_TRUE(test::waitUntil([&] { return waiting->isFinished(); }, 5s));
    EXPECT_TRUE(waiting->error() == QNetworkReply::RemoteHostClosedError
        || waiting->error() == QNetworkReply::ConnectionRefusedError)
        << waiting->error();
    EXPECT_FALSE(waiting->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid());
}

TEST_F(SandboxServiceTest, DelayedOverrideAnswersNormallyAfterTheWait)
{
    service_.setOverride(kHealthPath, ResponseOverride::delayed(400ms));
    QElapsedTimer clock;
    clock.start();
    const HttpsAnswer answer = get(kHealthPath);
    EXPECT_GE(clock.elapsed(), 400);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, kHealthEnvelope);
}

TEST_F(SandboxServiceTest, CloseOverrideDropsTheConnectionWithoutAnswer)
{
    service_.setOverride(kHealthPath, ResponseOverride::closeConnection());
    const HttpsAnswer answer = get(kHealthPath);
    EXPECT_EQ(answer.error, QNetworkReply::RemoteHostClosedError);
    EXPECT_EQ(answer.status, 0);
}

TEST_F(SandboxServiceTest, FailingEndpointAnswersAServiceFailureInsteadOfCrashing)
{
    service_.router().add("GET", QStringLiteral("/api/v1/broken"),
        [](const SandboxRequest&, const RouteParams&) -> SandboxReply { throw std::runtime_error("boom"); });
    const HttpsAnswer answer = get(QStringLiteral("/api/v1/broken"));
    EXPECT_EQ(answer.status, 500);
    const Json envelope = Json::parse(answer.body.toStdString());
    EXPECT_EQ(envelope["status"], false);
    EXPECT_EQ(envelope["code"], 300);
}

TEST(SandboxRouterTest, MatchesMethodAndPathWithParametersAndAnswersFailuresInTheEnvelope)
{
    SandboxRouter router;
    router.add(
        "GET", QStringLiteral("/api/v1/bills/{id}"), [](const SandboxRequest&, const RouteParams& params) {
            return successReply(Json { { "id", params.value(QStringLiteral("id")).toStdString() } });
        });

    struct Case {
        QByteArray method;
        QString path;
        int status;
        int code;
    };
    const Case cases[] = {
        { "GET", QStringLiteral("/api/v1/bills/42"), 200, 100 },
        { "POST", QStringLiteral("/api/v1/bills/42"), 405, 900 },
        { "GET", QStringLiteral("/api/v1/bills"), 404, 310 },
        { "GET", QStringLiteral("/api/v1/bills/"), 404, 310 },
        { "GET", QStringLiteral("/api/v1/bills/42/items"), 404, 310 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method.toStdString() + " " + c.path.toStdString());
        const SandboxReply reply = router.dispatch({ c.method, c.path, {}, {}, {} });
        EXPECT_EQ(reply.status, c.status);
        const Json envelope = Json::parse(reply.body.toStdString());
        EXPECT_EQ(envelope["code"], c.code);
        EXPECT_EQ(envelope["status"], c.status == 200);
    }
    const SandboxReply found = router.dispatch({ "GET", QStringLiteral("/api/v1/bills/42"), {}, {}, {} });
    EXPECT_EQ(Json::parse(found.body.toStdString())["data"]["id"], "42");
}

} // namespace
