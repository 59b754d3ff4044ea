#include "features/payments/application/invoice_links.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

TEST(InvoiceLinks, ViewOpensOnlyWebAddressesWithAHost)
{
    const std::pair<const char*, bool> cases[] = {
        { "https://cafe.example/i/B-12", true },
        { " HTTP://cafe.example/i ", true },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "https:///no-host", false },
        { "cafe.example/i", false },
        { "", false },
        { "smb://host/share", false },
    };
    for (const auto& [address, opens] : cases) {
        EXPECT_EQ(viewableInvoiceUrl(QString::fromUtf8(address)).has_value(), opens) << address;
    }
}

TEST(InvoiceLinks, WhatsAppGoesOnlyToAValidIndianMobile)
{
    const QString text
        = QStringLiteral("?text=Invoice%20B-12%3A%20https%3A%2F%2Fcafe.example%2Fi%3Fa%3D1%26b%3D2");
    const std::pair<const char*, std::optional<QString>> cases[] = {
        { "98765 43210", u"https://wa.me/919876543210" + text },
        { "+91 98765-43210", u"https://wa.me/919876543210" + text },
        { "9876543", std::nullopt },
        { "12345 67890", std::nullopt },
        { "+1 415 555 0100", std::nullopt },
        { " ", std::nullopt },
    };
    for (const auto& [phone, link] : cases) {
        const auto url = invoiceWhatsAppLink(QString::fromUtf8(phone), QStringLiteral("B-12"),
            QStringLiteral("https://cafe.example/i?a=1&b=2"));
        EXPECT_EQ(url ? std::optional(QString::fromLatin1(url->toEncoded())) : std::nullopt, link) << phone;
    }
}

} // namespace
} // namespace dovrenta
