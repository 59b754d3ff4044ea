#include "core/localization/app_localization_providers.h"

#include "http_session_fixture.h"
#include "run_task.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

using sandbox::ResponseOverride;
using test::runTask;
using test::waitUntil;

const QString tamilSave = u"சேமி"_qs; // built in
const QString hindiSave = u"सहेजें"_qs; // from the sandbox's pack

class AppLocalizationProvidersTest : public testing::Test {
protected:
    void select(const QString& code)
    {
        runTask(session.container.read(appTranslationRepositoryProvider)->selectLocale(code));
    }
    QString save() { return trFromContext(session.container, u"common.save"_qs, u"Save"_qs); }
    bool loaded(const QString& code)
    {
        const AsyncValue<AppTranslations> texts = session.container.read(appTranslationsProvider);
        return !texts.isLoading() && texts.hasValue() && texts.value().localeCode() == code;
    }

    test::SessionFixture session;
    // Keeps the texts and the locale live, as the root view does.
    ProviderSubscription texts = session.container.listen(activeTranslationsProvider, [](auto&&, auto&&) {});
    ProviderSubscription locale = session.container.listen(appLocaleProvider, [](auto&&, auto&&) {});
};

TEST_F(AppLocalizationProvidersTest, ChoosingTamilOfflineShowsTheBuiltInTamilTexts)
{
    ASSERT_TRUE(waitUntil([&] { return loaded(u"en"_qs); }));
    EXPECT_EQ(save(), u"Save"_qs);
    EXPECT_EQ(session.container.read(appLocaleProvider), localeFromCode(u"en"_qs));

    session.sandbox.service().setOverride(u"/api/v1/translations/ta"_qs, ResponseOverride::closeConnection());
    select(u"ta"_qs);
    ASSERT_TRUE(waitUntil([&] { return loaded(u"ta"_qs); }));
    EXPECT_EQ(save(), tamilSave);
    EXPECT_EQ(trFromContext(session.container, u"no.such.key"_qs, u"Fallback"_qs), u"Fallback"_qs);
    EXPECT_EQ(session.container.read(appLocaleProvider), localeFromCode(u"ta"_qs));
    EXPECT_EQ(session.container.read(appSupportedLocalesProvider).size(), 5);
    EXPECT_TRUE(session.feedback.shown.empty());
}

TEST_F(AppLocalizationProvidersTest, ANewLanguageNeverShowsThePreviousLanguagesPack)
{
    select(u"hi"_qs);
    ASSERT_TRUE(waitUntil([&] { return loaded(u"hi"_qs); }));
    EXPECT_EQ(save(), hindiSave);

    session.sandbox.service().setOverride(u"/api/v1/translations/ta-IN"_qs, ResponseOverride::hang());
    select(u"ta-IN"_qs);
    ASSERT_TRUE(waitUntil([&] { return session.container.read(appLocaleProvider).countryCode == u"IN"_qs; }));
    EXPECT_TRUE(session.container.read(appTranslationsProvider).isLoading());
    EXPECT_EQ(save(), tamilSave);
    const QList<AppLocale> supported = session.container.read(appSupportedLocalesProvider);
    ASSERT_EQ(supported.size(), 6);
    EXPECT_EQ(supported.last().name(), u"ta_IN"_qs);
}

TEST_F(AppLocalizationProvidersTest, ScreensFollowTheLanguageThroughTheirScope)
{
    ASSERT_TRUE(waitUntil([&] { return loaded(u"en"_qs); }));
    auto* scope = new ConsumerScope(session.container);
    const AppLocalizationRef localization(*scope);
    QStringList codes;
    QStringList saveTexts;
    EXPECT_EQ(
        localization.watchTranslations([&](const AppTranslations& set) { codes.append(set.localeCode()); })
            .localeCode(),
        u"en"_qs);
    EXPECT_EQ(
        localization.tr(u"common.save"_qs, u"Save"_qs, [&](const QString& text) { saveTexts.append(text); }),
        u"Save"_qs);

    select(u"hi"_qs);
    ASSERT_TRUE(waitUntil([&] { return saveTexts.contains(hindiSave); }));
    EXPECT_EQ(codes.last(), u"hi"_qs);
    // Once for the language, once for its loaded pack.
    EXPECT_EQ(saveTexts, (QStringList { u"सेव"_qs, hindiSave }));

    delete scope;
    select(u"en"_qs);
    ASSERT_TRUE(waitUntil([&] { return loaded(u"en"_qs); }));
    EXPECT_EQ(saveTexts.size(), 2);
}

TEST_F(AppLocalizationProvidersTest, LanguagesAreAvailableWithTheBuiltInOnes)
{
    const QList<AppLanguage> languages = runTask(session.container.future(availableAppLanguagesProvider));
    ASSERT_EQ(languages.size(), 6);
    EXPECT_EQ(languages.first().code, u"en"_qs);
    EXPECT_EQ(languages.last().nativeName, u"ಕನ್ನಡ"_qs);
}

} // namespace
} // namespace dovrenta
