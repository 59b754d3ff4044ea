#include "core/utils/format_error.h"
#include "features/help/data/built_in_help_catalog.h"
#include "features/help/data/help_docs_catalog.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

HelpArticle articleFrom(const char* text)
{
    return HelpArticle::fromJson(json::parse(QByteArray(text)).value());
}

TEST(HelpDocsCatalogTest, ReadsLeniently)
{
    struct Case {
        const char* name;
        const char* json;
        std::function<void(const HelpArticle&)> check;
    };
    const Case cases[] = {
        { "type trimmed and in any case", R"({"type":" Tutorial "})",
            [](const HelpArticle& a) { EXPECT_EQ(a.type, HelpArticleType::tutorial); } },
        { "unknown type", R"({"type":"howto"})",
            [](const HelpArticle& a) { EXPECT_EQ(a.type, HelpArticleType::guide); } },
        { "no type", R"({})", [](const HelpArticle& a) { EXPECT_EQ(a.type, HelpArticleType::guide); } },
        { "notes of every kind", R"({"notes":["  ","a text",{"text":"object text"},null,3,{"text":null}]})",
            [](const HelpArticle& a) {
                EXPECT_EQ(a.notes, QStringList({ "a text", "object text", "3" }));
            } },
        { "notes untrimmed", R"({"notes":[" spaced "]})",
            [](const HelpArticle& a) { EXPECT_EQ(a.notes, QStringList({ " spaced " })); } },
        { "priority as text", R"({"priority":"12"})",
            [](const HelpArticle& a) { EXPECT_EQ(a.priority, 12); } },
        { "priority truncated", R"({"priority":7.9})",
            [](const HelpArticle& a) { EXPECT_EQ(a.priority, 7); } },
        { "priority as a word", R"({"priority":"high"})",
            [](const HelpArticle& a) { EXPECT_EQ(a.priority, 0); } },
        { "blank warning and aliased route",
            R"({"steps":[{"warning":"   ","route_name":null,"routeName":"pos"}]})",
            [](const HelpArticle& a) {
                ASSERT_EQ(a.steps.size(), 1);
                EXPECT_EQ(a.steps[0].warning, std::nullopt);
                EXPECT_EQ(a.steps[0].routeName, QStringLiteral("pos"));
            } },
        { "action keeps article and route",
            R"({"actions":[{"label":"Go","article_id":"a2","route_name":"pos"}]})",
            [](const HelpArticle& a) {
                ASSERT_EQ(a.actions.size(), 1);
                EXPECT_EQ(a.actions[0].articleId, QStringLiteral("a2"));
                EXPECT_EQ(a.actions[0].routeName, QStringLiteral("pos"));
            } },
        { "snake case before camel case",
            R"({"category_id":"pos","categoryId":"kitchen","relatedRouteNames":["pos"]})",
            [](const HelpArticle& a) {
                EXPECT_EQ(a.categoryId, QStringLiteral("pos"));
                EXPECT_EQ(a.relatedRouteNames, QStringList({ "pos" }));
            } },
        { "null step reads as empty", R"({"steps":[null],"tags":"not a list"})",
            [](const HelpArticle& a) {
                EXPECT_EQ(a.steps, QList<HelpTutorialStep>({ HelpTutorialStep {} }));
                EXPECT_TRUE(a.tags.isEmpty());
            } },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        test.check(articleFrom(test.json));
    }
}

TEST(HelpDocsCatalogTest, DefaultsAndUnreadableRecords)
{
    const HelpDocsCatalog empty = HelpDocsCatalog::fromJson(Json::object());
    EXPECT_EQ(empty.version, QStringLiteral("local"));
    EXPECT_EQ(empty.locale, QStringLiteral("en"));
    EXPECT_EQ(HelpDocsCatalog::fromJson(json::parse(R"({"version":"","locale":null})").value()).version,
        QStringLiteral("local"));
    EXPECT_THROW(
        HelpDocsCatalog::fromJson(json::parse(R"({"articles":[{"id":"a"},4]})").value()), FormatError);
    EXPECT_THROW(HelpDocsCatalog::fromJson(Json("text")), FormatError);
}

TEST(HelpDocsCatalogTest, WritingAndReadingBackKeepsEveryField)
{
    const HelpDocsCatalog catalog = builtInHelpCatalog(QStringLiteral("ml"));
    HelpDocsCatalog rich = catalog;
    rich.articles.first().steps
        = { { .title = "T", .body = "B", .expectedOutcome = "E", .warning = "W", .routeName = "pos" },
              { .title = "Only a title" } };
    rich.articles.first().actions = { { .label = "Open", .routeName = "pos", .articleId = "other" } };
    rich.articles.first().type = HelpArticleType::reference;
    EXPECT_EQ(HelpDocsCatalog::fromJson(rich.toJson()), rich);
    EXPECT_EQ(json::dump(rich.articles.first().actions.first().toJson()),
        R"({"label":"Open","route_name":"pos","article_id":"other"})");
}

TEST(HelpDocsCatalogTest, TranslationKeys)
{
    const HelpArticle article { .id = "pos-bill" };
    EXPECT_EQ(article.titleKey(), QStringLiteral("help.article.pos-bill.title"));
    EXPECT_EQ(article.noteKey(0), QStringLiteral("help.article.pos-bill.note.1"));
    EXPECT_EQ(article.actionLabelKey(1), QStringLiteral("help.article.pos-bill.action.2.label"));
    EXPECT_EQ(HelpTutorialStep::expectedOutcomeKey("pos-bill", 2),
        QStringLiteral("help.article.pos-bill.step.3.expected_outcome"));
    EXPECT_EQ(HelpCategory { .id = "pos" }.descriptionKey(), QStringLiteral("help.category.pos.description"));
}

TEST(HelpDocsCatalogTest, BuiltInCatalogueIsInTheLanguageAskedFor)
{
    const HelpDocsCatalog english = builtInHelpCatalog(QStringLiteral("en"));
    const HelpDocsCatalog malayalam = builtInHelpCatalog(QStringLiteral("ml"));
    EXPECT_EQ(english.version, QStringLiteral("fallback"));
    EXPECT_EQ(malayalam.locale, QStringLiteral("ml"));
    const HelpArticle* offline = english.articleById(QString::fromLatin1(helpDocsOfflineArticleId));
    ASSERT_NE(offline, nullptr);
    EXPECT_EQ(offline->title, QStringLiteral("Help Docs are syncing"));
    EXPECT_EQ(offline->type, HelpArticleType::troubleshooting);
    EXPECT_EQ(offline->priority, 10);
    const HelpArticle* pos = malayalam.articleById(QStringLiteral("screen-pos"));
    ASSERT_NE(pos, nullptr);
    EXPECT_NE(pos->title, QStringLiteral("POS Billing")) << "the Malayalam catalogue has the Malayalam title";
    EXPECT_NE(malayalam.articleById(QString::fromLatin1(helpDocsOfflineArticleId))->title, offline->title);
}

} // namespace
} // namespace dovrenta
