#include "core/localization/app_localization_providers.h"

#include "core/database/local_database_provider.h"
#include "http_session_fixture.h"
#include "run_task.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

using sandbox::ResponseOverride;
using sandbox::SandboxReply;
using test::runTask;

Json stored(const std::optional<QString>& text)
{
    return text ? json::parse(text->toUtf8()).value_or(Json()) : Json();
}

class AppTranslationRepositoryTest : public testing::Test {
protected:
    std::shared_ptr<AppTranslationRepository> repository()
    {
        return session.container.read(appTranslationRepositoryProvider);
    }
    std::shared_ptr<LocalDatabase> database() { return session.container.read(localDatabaseProvider); }

    std::optional<QString> setting(const QString& key)
    {
        const auto row
            = runTask(database()->localSettings().select().where(LocalSettings::key.equals(key)).getSingle());
        return row ? std::optional<QString>(row->value) : std::nullopt;
    }
    void setSetting(const QString& key, const QString& value)
    {
        runTask(database()->localSettings().upsert(LocalSettingsCompanion::insert(key, value)));
    }
    QList<sandbox::SandboxRequest> packRequests(const QString& code)
    {
        return session.sandbox.requestsTo(u"/translations/"_qs + code);
    }
    void answerPack(const QString& code, ResponseOverride answer)
    {
        session.sandbox.service().setOverride(u"/api/v1/translations/"_qs + code, std::move(answer));
    }

    test::SessionFixture session;
};

TEST_F(AppTranslationRepositoryTest, EnglishIsNeverRequested)
{
    EXPECT_EQ(runTask(repository()->loadTranslations(u"en"_qs)), AppTranslations(u"en"_qs));
    setSetting(
        u"translation_pack_en"_qs, uR"({"locale":"en","version":"1","strings":{"common.save":"Keep"}})"_qs);
    EXPECT_EQ(runTask(repository()->loadTranslations(u"en"_qs)).t(u"common.save"_qs, u"Save"_qs), u"Keep"_qs);
    EXPECT_TRUE(packRequests(u"en"_qs).isEmpty());

    // Other spellings of English are other languages.
    for (const QString& code : { u"en-GB"_qs, u"EN"_qs }) {
        EXPECT_EQ(runTask(repository()->loadTranslations(code)), AppTranslations(code));
        EXPECT_EQ(packRequests(code).size(), 1);
    }
    EXPECT_TRUE(session.feedback.shown.empty());
}

TEST_F(AppTranslationRepositoryTest, PacksAreCachedAndAskedForWithTheirVersion)
{
    const AppTranslations first = runTask(repository()->loadTranslations(u"hi"_qs));
    EXPECT_EQ(first.localeCode(), u"hi"_qs);
    EXPECT_EQ(first.strings().value(u"common.save"_qs), u"सहेजें"_qs);
    ASSERT_EQ(packRequests(u"hi"_qs).size(), 1);
    EXPECT_TRUE(packRequests(u"hi"_qs).first().query.isEmpty());
    const Json cached = stored(setting(u"translation_pack_hi"_qs));
    EXPECT_EQ(cached["version"], "7");

    // The service has nothing newer: the stored pack is kept, written again and shown.
    setSetting(u"translation_pack_hi"_qs,
        uR"({"locale":"hi","version":"7","strings":{"common.save":"stored text"}})"_qs);
    const AppTranslations second = runTask(repository()->loadTranslations(u"hi"_qs));
    ASSERT_EQ(packRequests(u"hi"_qs).size(), 2);
    EXPECT_EQ(packRequests(u"hi"_qs).last().query.queryItemValue(u"current_version"_qs), u"7"_qs);
    EXPECT_EQ(second.strings().value(u"common.save"_qs), u"stored text"_qs);
    EXPECT_EQ(stored(setting(u"translation_pack_hi"_qs))["strings"]["common.save"], "stored text");
}

TEST_F(AppTranslationRepositoryTest, FailuresFallBackToTheStoredPackSilently)
{
    setSetting(u"translation_pack_ta"_qs, uR"({"locale":"ta","version":"2","strings":{"a":"stored"}})"_qs);
    // A pack whose text nests a hundred thousand objects deep.
    const QByteArray deepPack = R"({"locale":"ta","strings":{"a":)" + QByteArray(R"({"a":)").repeated(100000)
        + '1' + QByteArray(100001, '}') + '}';
    const ResponseOverride failures[] = {
        ResponseOverride::answer({ 200, "application/json", R"({"status":true,"data":)" + deepPack + '}' }),
        ResponseOverride::closeConnection(),
        ResponseOverride::answer(
            SandboxReply::json(500, Json { { "status", false }, { "message", "down" } })),
        ResponseOverride::answer(SandboxReply::html(200, "<html></html>")),
        ResponseOverride::answer(
            SandboxReply::json(200, Json { { "status", true }, { "data", Json::array({ 1 }) } })),
    };
    for (const ResponseOverride& failure : failures) {
        answerPack(u"ta"_qs, failure);
        EXPECT_EQ(runTask(repository()->loadTranslations(u"ta"_qs)),
            AppTranslations(u"ta"_qs, { { u"a"_qs, u"stored"_qs } }));
    }
    EXPECT_TRUE(session.feedback.shown.empty());

    // An unreadable stored pack counts as none.
    for (const QString& unreadable : { u"not json"_qs, QString::fromUtf8(deepPack) }) {
        setSetting(u"translation_pack_ta"_qs, unreadable);
        EXPECT_EQ(runTask(repository()->loadTranslations(u"ta"_qs)), AppTranslations(u"ta"_qs));
        EXPECT_EQ(setting(u"translation_pack_ta"_qs), unreadable);
    }
}

TEST_F(AppTranslationRepositoryTest, APackIsStoredUnderItsOwnLocaleOrTheCodeAskedFor)
{
    answerPack(u"ta"_qs,
        ResponseOverride::answer(SandboxReply::json(200,
            Json {
                { "status", true }, { "data", { { "version", "5" }, { "strings", { { "a", "A" } } } } } })));
    EXPECT_EQ(runTask(repository()->loadTranslations(u"ta"_qs)),
        AppTranslations(u"ta"_qs, { { u"a"_qs, u"A"_qs } }));
    EXPECT_EQ(stored(setting(u"translation_pack_ta"_qs))["locale"], "ta");
    EXPECT_FALSE(setting(u"translation_pack_en"_qs).has_value());
    runTask(repository()->loadTranslations(u"ta"_qs));
    EXPECT_EQ(packRequests(u"ta"_qs).last().query.queryItemValue(u"current_version"_qs), u"5"_qs);

    answerPack(u"ta-IN"_qs,
        ResponseOverride::answer(SandboxReply::json(200,
            Json {
                { "status", true }, { "data", { { "locale", "ta" }, { "strings", { { "b", "B" } } } } } })));
    EXPECT_EQ(runTask(repository()->loadTranslations(u"ta-IN"_qs)),
        AppTranslations(u"ta-IN"_qs, { { u"b"_qs, u"B"_qs } }));
    EXPECT_EQ(stored(setting(u"translation_pack_ta"_qs))["strings"], (Json { { "b", "B" } }));
}

TEST_F(AppTranslationRepositoryTest, TheCodeIsOnePathSegment)
{
    EXPECT_EQ(runTask(repository()->loadTranslations(u"../health"_qs)), AppTranslations(u"../health"_qs));
    EXPECT_TRUE(session.sandbox.requestsTo(u"/health"_qs).isEmpty());
    EXPECT_FALSE(setting(u"translation_pack_en"_qs).has_value());
}

TEST_F(AppTranslationRepositoryTest, LanguagesAreMergedStoredAndReusedOffline)
{
    const auto codes = [](const QList<AppLanguage>& languages) {
        QStringList list;
        for (const AppLanguage& language : languages) {
            list.append(language.code);
        }
        return list;
    };
    const QStringList builtIn { u"en"_qs, u"ml"_qs, u"hi"_qs, u"ta"_qs, u"bn"_qs };
    const QString path = u"/api/v1/translations/languages"_qs;

    session.sandbox.service().setOverride(path, ResponseOverride::closeConnection());
    EXPECT_EQ(codes(runTask(repository()->fetchLanguages())), builtIn);
    EXPECT_FALSE(setting(u"translation_languages"_qs).has_value());

    session.sandbox.service().clearOverrides();
    EXPECT_EQ(codes(runTask(repository()->fetchLanguages())), builtIn + QStringList { u"kn"_qs });
    const Json list = stored(setting(u"translation_languages"_qs));
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(list[5],
        (Json { { "locale", "kn" }, { "name", "Kannada" }, { "native_name", "ಕನ್ನಡ" }, { "version", "1" },
            { "is_default", false }, { "is_rtl", false } }));

    for (const ResponseOverride& answer : { ResponseOverride::closeConnection(),
             ResponseOverride::answer(
                 SandboxReply::json(200, Json { { "status", true }, { "data", nullptr } })) }) {
        session.sandbox.service().setOverride(path, answer);
        EXPECT_EQ(codes(runTask(repository()->fetchLanguages())), builtIn + QStringList { u"kn"_qs });
    }
    EXPECT_TRUE(session.feedback.shown.empty());
}

TEST_F(AppTranslationRepositoryTest, SelectedCodeIsWatchedTrimmedAndStoredAsGiven)
{
    QStringList seen;
    const StreamSubscription subscription
        = repository()->watchSelectedLocale().listen([&seen](const QString& code) { seen.append(code); });
    ASSERT_TRUE(test::waitUntil([&] { return seen.size() == 1; }));
    EXPECT_EQ(seen, QStringList { u"en"_qs });

    runTask(repository()->selectLocale(u" ml "_qs));
    ASSERT_TRUE(test::waitUntil([&] { return seen.last() == u"ml"_qs; }));
    EXPECT_EQ(setting(u"translation_selected_locale"_qs), u" ml "_qs);

    runTask(repository()->selectLocale(u"  "_qs));
    EXPECT_TRUE(test::waitUntil([&] { return seen.last() == u"en"_qs; }));
}

} // namespace
} // namespace dovrenta
