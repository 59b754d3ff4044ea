#include "features/help/data/help_search.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

HelpArticle article(const char* id, HelpArticleType type, const char* title, QStringList routes = {},
    const char* body = "", const char* category = "")
{
    return { .id = id,
        .type = type,
        .title = title,
        .categoryId = category,
        .body = body,
        .relatedRouteNames = routes };
}

using Ranking = QList<std::pair<QString, double>>;

Ranking ranking(const QList<HelpSearchResult>& results)
{
    Ranking ranked;
    for (const HelpSearchResult& result : results) {
        ranked.append({ result.article.id, result.score });
    }
    return ranked;
}

TEST(HelpSearchTest, Normalization)
{
    const std::pair<const char*, const char*> cases[] = {
        { "POS", "pos" },
        { "  Print,   the receipt! ", "print the receipt" },
        { "e-mail and/or", "e-mail and/or" },
        { "\t…tab\nline", "…tab line" },
        { "₹ ബിൽ", "₹ ബിൽ" },
        { "?!.", "" },
    };
    for (const auto& [text, normalized] : cases) {
        EXPECT_EQ(normalizeHelpText(QString::fromUtf8(text)), QString::fromUtf8(normalized)) << text;
    }
}

TEST(HelpSearchTest, ScoresTheExamples)
{
    using enum HelpArticleType;
    const HelpCategory counter { .id = "counter", .label = "Counter", .priority = 15 };
    struct Case {
        const char* name;
        QList<HelpArticle> articles;
        std::optional<QString> route;
        QString query;
        Ranking expected;
        QString category = QStringLiteral("all");
    };
    const Case cases[] = {
        { "no query, no route: type weight, priority, category priority, ties by title",
            { article("b", guide, "Beta"), article("a", guide, "Alpha"), article("t", tutorial, "Zeta"),
                article("c", reference, "Counter things", {}, "", "counter") },
            std::nullopt, "", { { "t", 14 }, { "a", 11 }, { "b", 11 }, { "c", 9.5 } } },
        { "punctuation only is no query", { article("a", guide, "Alpha") }, std::nullopt, "?!",
            { { "a", 11 } } },
        { "nothing matches", { article("a", guide, "Alpha") }, std::nullopt, "zebra", {} },
        { "a category keeps only its articles",
            { article("a", guide, "Alpha"), article("c", guide, "Gamma", {}, "", "counter") }, std::nullopt,
            "", { { "c", 12.5 } }, QStringLiteral("counter") },
        { "exact title: 120 + 80 + 52 + 30 before the factor", { article("p", guide, "Print") }, std::nullopt,
            "Print", { { "p", (11 + 120 + 80 + 52 + 30) * 1.45 } } },
        { "near match by letters in order", { article("r", guide, "Slips", {}, "Reprint a receipt") },
            std::nullopt, "rcpt", { { "r", (11 + 7) * 1.45 } } },
        { "two-letter tokens never match by closeness",
            { article("r", guide, "Slips", {}, "Reprint a receipt") }, std::nullopt, "rc", {} },
        { "action word on a troubleshooting article",
            { article("x", troubleshooting, "Printer", {}, "receipt"),
                article("g", guide, "Printer", {}, "receipt") },
            std::nullopt, "print receipt",
            { { "x", (10 + 30 + 16) * 1.45 + 18 }, { "g", (11 + 30 + 16) * 1.45 } } },
        { "repeated token counts twice, the factor once", { article("p", guide, "Print slips") },
            std::nullopt, "print print", { { "p", (11 + 30 + 30) * 0.95 } } },
        { "route points by position, containment and none",
            { article("second", guide, "Second", { "pos", "adminOrders" }),
                article("details", guide, "Details", { "adminOrderDetails" }),
                article("first", guide, "First", { "adminOrders" }) },
            QStringLiteral("adminOrders"), "", { { "first", 251 }, { "second", 221 }, { "details", 11 } } },
        { "a related route containing the current one",
            { article("d", guide, "Delivery", { "deliveryCustomers" }) }, QStringLiteral("customers"), "",
            { { "d", 56 } } },
        { "translated Malayalam text is searched", { article("m", guide, "Bills", {}, "") }, std::nullopt,
            QString::fromUtf8("ബിൽ"), { { "m", (11 + 120 + 80 + 52 + 30) * 1.45 } } },
    };
    const HelpTranslate malayalamTitles = [](const QString& key, const QString& fallback) {
        return key == u"help.article.m.title" ? QString::fromUtf8("ബിൽ") : fallback;
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const Ranking found = ranking(searchHelpArticles(
            test.articles, { counter }, test.category, test.route, test.query, {}, malayalamTitles));
        ASSERT_EQ(found.size(), test.expected.size());
        for (qsizetype index = 0; index < found.size(); ++index) {
            EXPECT_EQ(found[index].first, test.expected[index].first);
            EXPECT_DOUBLE_EQ(found[index].second, test.expected[index].second);
        }
    }
}

TEST(HelpSearchTest, KeywordsAndLimit)
{
    HelpArticle keyworded = article("k", HelpArticleType::guide, "Slips");
    keyworded.keywords = { "Invoice", "invoices" };
    const QList<HelpSearchResult> found
        = searchHelpArticles({ keyworded, article("o", HelpArticleType::guide, "Invoice list") }, {}, "all",
            std::nullopt, "invoice", 1);
    ASSERT_EQ(found.size(), 1);
    // 95 + 45 for the equal keyword, 45 for the other, 52 for the text, 16 for the token.
    EXPECT_EQ(found[0].article.id, QStringLiteral("k"));
    EXPECT_DOUBLE_EQ(found[0].score, (11 + 95 + 45 + 45 + 52 + 16) * 1.45);
}

} // namespace
} // namespace dovrenta
