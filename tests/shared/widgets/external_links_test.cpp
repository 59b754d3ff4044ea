#include "shared/widgets/external_links.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

TEST(ExternalLinksTest, OnlyWebAddressesWithAHostAndGeoLinksOpen)
{
    const struct {
        const char* text;
        bool opens;
    } cases[] {
        { "https://maps.example/?q=9.98,76.29", true },
        { "  http://invoice.example.in/b/42 \n", true },
        { "HTTPS://MAPS.EXAMPLE/dir/", true },
        { "geo:9.9816,76.2999", true },
        { "geo:-9.5,176.25,12?z=17", true },
        { "GEO:9.98,76.29;u=30", true },
        { "file:///etc/passwd", false },
        { "/home/staff/photo.jpg", false },
        { "C:\\Windows\\system32\\calc.exe", false },
        { "javascript:alert(1)", false },
        { "dovrenta://table/42", false },
        { "smb://server/share", false },
        { "https:///no-host", false },
        { "https://", false },
        { "geo:", false },
        { "geo:somewhere", false },
        { "geo:9.98", false },
        { "maps.example/?q=1,2", false },
        { "", false },
        { "https://exa mple.in/", false },
    };
    for (const auto& [text, opens] : cases) {
        SCOPED_TRACE(text);
        const std::optional<QUrl> url = openableExternalLink(QString::fromUtf8(text));
        EXPECT_EQ(url.has_value(), opens);
        if (url) {
            EXPECT_EQ(*url, QUrl(QString::fromUtf8(text).trimmed()));
        }
    }
}

TEST(ExternalLinksTest, ARefusedLinkIsNeverHandedToTheDesktop)
{
    EXPECT_FALSE(openExternalLink(QStringLiteral("file:///etc/passwd")));
    EXPECT_FALSE(openExternalLink(QStringLiteral("ftp://files.example.in/menu.pdf")));
}

} // namespace
} // namespace dovrenta
