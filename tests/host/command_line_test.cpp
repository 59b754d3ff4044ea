/*
 * Checks how the host finds a link in its command line: which text counts as a link, how raw
 * arguments become strings, and which link is chosen. The functions are called directly and share
 * no state between tests.
 */
#include "host/command_line.h"

#include <gtest/gtest.h>

namespace dovrenta::host {
namespace {

TEST(LooksLikeAppLinkTest, AcceptsTheThreeSchemesAndWebLinksToATable)
{
    // An app scheme needs nothing after its two slashes. A web link matches on the text
    // "/open/tables/", even inside a fragment or a query, and on either host used here. Case
    // counts in both, and a leading blank is enough to refuse.
    const struct {
        const char* text;
        bool isLink;
    } cases[] = {
        { "dovrenta://table/42", true },
        { "brasvella://table/42", true },
        { "tervanedelivery://table/42", true },
        { "dovrenta://", true },
        { "https://dovrenta.app/open/tables/42", true },
        { "http://example.com/open/tables/42", true },
        { "https://dovrenta.app/#/open/tables/42", true },
        { "https://dovrenta.app/x?next=/open/tables/42", true },
        { "https://dovrenta.app/admin/tables/42", false },
        { "https://dovrenta.app/open/tables", false },
        { "ftp://example.com/open/tables/42", false },
        { "DOVRENTA://table/42", false },
        { "HTTPS://example.com/open/tables/42", false },
        { " dovrenta://table/42", false },
        { "dovrenta:/table/42", false },
        { "https://example.com/open/TABLES/42", false },
        { "https://example.com/open%2Ftables/42", false },
        { "--flag", false },
        { "", false },
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(looksLikeAppLink(QString::fromUtf8(testCase.text)), testCase.isLink) << testCase.text;
    }
}

TEST(CommandLineTest, ArgumentsLeaveOutTheProgramAndKeepAnInvalidOneAsAnEmptyString)
{
    // Three arguments are not valid UTF-8: bytes that never occur in it, a two-byte character cut
    // after its first byte, and an encoded surrogate. Each becomes an empty string instead of
    // vanishing, so seven entries give six results.
    const char* argv[] = { "/opt/dovrenta/Dovrenta", "--verbose", "bad\xff\xfe", "caf\xc3\xa9", "cut\xc3",
        "\xed\xa0\x80surrogate", "dovrenta://table/42" };
    EXPECT_EQ(commandLineArgumentsUtf8(std::size(argv), argv),
        (QStringList { QStringLiteral("--verbose"), QString(), QStringLiteral("caf\u00e9"), QString(),
            QString(), QStringLiteral("dovrenta://table/42") }));
    EXPECT_TRUE(commandLineArgumentsUtf8(1, argv).isEmpty());
}

TEST(CommandLineTest, TheFirstLinkLikeArgumentWins)
{
    // The menu address is a web link but leads to no table, so it is passed over.
    EXPECT_EQ(firstAppLink({ QStringLiteral("--x"), QStringLiteral("https://example.com/menu"),
                  QStringLiteral("brasvella://table/1"), QStringLiteral("dovrenta://table/2") }),
        QStringLiteral("brasvella://table/1"));
    EXPECT_EQ(firstAppLink({ QStringLiteral("--x"), QString() }), std::nullopt);
}

} // namespace
} // namespace dovrenta::host
