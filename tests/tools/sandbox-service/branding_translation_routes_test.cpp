#include "sandbox_service.h"

#include "https_test_client.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace dovrenta;
using namespace dovrenta::sandbox;
using test::HttpsAnswer;
using test::HttpsTestClient;

namespace {

class SandboxContentRoutesTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_NE(service_.start(), 0); }

    HttpsAnswer get(const QString& pathAndQuery)
    {
        return client_.send("GET", service_.baseUrl().resolved(QUrl(pathAndQuery)));
    }
    static Json dataOf(const HttpsAnswer& answer)
    {
        const std::optional<Json> body = json::parse(answer.body);
        return body ? *body : Json();
    }

    SandboxService service_;
    HttpsTestClient client_ { service_.caCertificate() };
};

TEST_F(SandboxContentRoutesTest, ServesTheLogoOfEveryRestaurantThatNamesOne)
{
    for (const SandboxTenant& tenant : service_.store().tenants()) {
        ASSERT_TRUE(tenant.logoPath.has_value()) << tenant.code.toStdString();
        const HttpsAnswer answer = get(*tenant.logoPath);
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.contentType, "image/png");
        EXPECT_FALSE(QImage::fromData(answer.body, "PNG").isNull());
    }
}

TEST_F(SandboxContentRoutesTest, ListsLanguagesAndAnswersPacksByVersion)
{
    const Json languages = dataOf(get(u"/api/v1/translations/languages"_qs));
    ASSERT_TRUE(languages["data"]["languages"].is_array());
    QStringList codes;
    for (const Json& language : languages["data"]["languages"]) {
        codes.append(QString::fromStdString(language["locale"].get<std::string>()));
    }
    EXPECT_EQ(codes, (QStringList { u"en"_qs, u"ml"_qs, u"hi"_qs, u"ta"_qs, u"bn"_qs, u"kn"_qs }));

    const Json hindi = dataOf(get(u"/api/v1/translations/hi"_qs));
    EXPECT_EQ(hindi["data"]["locale"], "hi");
    EXPECT_EQ(hindi["data"]["version"], "7");
    EXPECT_EQ(hindi["data"]["strings"]["common.save"], "सहेजें");

    const HttpsAnswer current = get(u"/api/v1/translations/hi?current_version=7"_qs);
    EXPECT_EQ(current.status, 200);
    EXPECT_TRUE(dataOf(current)["data"].is_null());
    EXPECT_EQ(dataOf(get(u"/api/v1/translations/hi?current_version=6"_qs))["data"]["version"], "7");

    const HttpsAnswer unknown = get(u"/api/v1/translations/xx"_qs);
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(dataOf(unknown)["status"], false);
}

} // namespace
