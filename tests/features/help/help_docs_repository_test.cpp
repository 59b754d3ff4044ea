#include "core/database/local_database_provider.h"
#include "features/help/data/built_in_help_catalog.h"
#include "features/help/data/help_docs_repository.h"
#include "http_session_fixture.h"
#include "run_task.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

using sandbox::ResponseOverride;
using test::runTask;

const QString docsPath = QStringLiteral("/api/v1/help/docs");

class HelpDocsRepositoryTest : public testing::Test {
protected:
    void SetUp() override
    {
        session_.selectTenant(QStringLiteral("DOVR2026"));
        session_.signIn(QStringLiteral("9847000002")); // Arjun Menon, admin
    }

    HelpDocsCatalog fetch(const char* code)
    {
        return runTask(
            session_.container.read(helpDocsRepositoryProvider)->fetchCatalog(QString::fromLatin1(code)));
    }

    std::shared_ptr<LocalDatabase> database() { return session_.container.read(localDatabaseProvider); }

    std::optional<QString> cached(const char* code)
    {
        const auto row
            = runTask(database()
                          ->localSettings()
                          .select()
                          .where(LocalSettings::key.equals(QStringLiteral("help_docs_catalog_") + code))
                          .getSingle());
        return row ? std::optional<QString>(row->value) : std::nullopt;
    }

    std::optional<QString> cachedVersion(const char* code)
    {
        const std::optional<QString> text = cached(code);
        return text ? std::optional<QString>(HelpDocsCatalog::fromJson(*json::parse(text->toUtf8())).version)
                    : std::nullopt;
    }

    // The "current_version" of the last request for the help documents.
    std::optional<QString> lastSentVersion()
    {
        const auto requests = session_.sandbox.requestsTo(QStringLiteral("/help/docs"));
        if (requests.isEmpty() || !requests.last().query.hasQueryItem(QStringLiteral("current_version"))) {
            return std::nullopt;
        }
        return requests.last().query.queryItemValue(QStringLiteral("current_version"));
    }

    void answer(sandbox::SandboxReply reply)
    {
        session_.sandbox.service().setOverride(docsPath, ResponseOverride::answer(std::move(reply)));
    }

    test::SessionFixture session_;
};

TEST_F(HelpDocsRepositoryTest, WithoutTheServiceTheBuiltInCatalogueShowsAndNothingIsKept)
{
    answer(sandbox::failureReply(503, 500, QStringLiteral("Down for maintenance.")));
    const HelpDocsCatalog catalog = fetch("en");
    EXPECT_EQ(catalog.version, QStringLiteral("fallback"));
    EXPECT_NE(catalog.articleById(QString::fromLatin1(helpDocsOfflineArticleId)), nullptr);
    EXPECT_FALSE(cached("en"));
    EXPECT_TRUE(session_.feedback.shown.empty()) << "the call is silent";
}

TEST_F(HelpDocsRepositoryTest, TheKeptVersionIsSentAndAnAnswerWithoutDataKeepsTheCopy)
{
    const HelpDocsCatalog first = fetch("en");
    EXPECT_EQ(first.version, QStringLiteral("2026.12.1"));
    EXPECT_EQ(lastSentVersion(), std::nullopt);
    ASSERT_EQ(cachedVersion("en"), first.version);

    // The sandbox answers the current version without data.
    EXPECT_EQ(fetch("en"), first);
    EXPECT_EQ(lastSentVersion(), first.version);
    EXPECT_EQ(cachedVersion("en"), first.version);

    // A service that has lost the copy's version still leaves it in use.
    answer(sandbox::successReply(nullptr));
    EXPECT_EQ(fetch("en"), first);
    answer(sandbox::failureReply(500, 500, QStringLiteral("Broken.")));
    EXPECT_EQ(fetch("en"), first);
    EXPECT_EQ(lastSentVersion(), first.version);
}

TEST_F(HelpDocsRepositoryTest, AnswerWithoutDataAndNoCopyKeepsTheBuiltInCatalogueUnderItsOwnLanguage)
{
    const HelpDocsCatalog english = fetch("en");
    answer(sandbox::successReply(nullptr));
    const HelpDocsCatalog malayalam = fetch("ml");
    EXPECT_EQ(malayalam, builtInHelpCatalog(QStringLiteral("ml")));
    EXPECT_EQ(cachedVersion("ml"), QStringLiteral("fallback"));
    EXPECT_EQ(cachedVersion("en"), english.version) << "the English copy is not replaced";
    fetch("ml");
    EXPECT_EQ(lastSentVersion(), QStringLiteral("fallback"));
}

TEST_F(HelpDocsRepositoryTest, AnEnglishAnswerToAnotherLanguageIsKeptAsEnglish)
{
    const HelpDocsCatalog tamil = fetch("ta");
    EXPECT_EQ(tamil.locale, QStringLiteral("en")) << "the sandbox has no Tamil catalogue";
    EXPECT_TRUE(cached("en"));
    EXPECT_FALSE(cached("ta"));
    fetch("ta");
    EXPECT_EQ(lastSentVersion(), std::nullopt);

    const HelpDocsCatalog malayalam = fetch("ml");
    EXPECT_EQ(malayalam.locale, QStringLiteral("ml"));
    EXPECT_EQ(cachedVersion("ml"), malayalam.version);
}

TEST_F(HelpDocsRepositoryTest, DamagedCopiesAndUnreadableAnswers)
{
    runTask(database()->localSettings().upsert(
        LocalSettingsCompanion::insert(QStringLiteral("help_docs_catalog_en"), QStringLiteral("{not json"))));
    const HelpDocsCatalog fetched = fetch("en");
    EXPECT_EQ(lastSentVersion(), std::nullopt) << "a damaged copy is ignored";
    EXPECT_EQ(cachedVersion("en"), fetched.version) << "and overwritten";

    answer(sandbox::successReply(
        Json { { "version", "9" }, { "articles", Json::array({ Json::object(), 4 }) } }));
    EXPECT_EQ(fetch("en"), fetched) << "an unreadable answer leaves the copy in use";
    EXPECT_EQ(cachedVersion("en"), fetched.version);
}

} // namespace
} // namespace dovrenta
