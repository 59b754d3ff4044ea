/*
 * Runs a table of URLs through isServiceOnThisMachine and compares each answer with the expected
 * one.
 */
#include "core/sync/network_information_connectivity.h"

#include <QUrl>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

TEST(ConnectivityTest, AServiceOnTheLoopbackDeviceNeedsNoNetwork)
{
    // The whole 127.x.x.x range counts, and the case of the host does not matter; a name that
    // merely begins with localhost, a private address and an empty URL do not.
    const struct {
        const char* url;
        bool onThisMachine;
    } cases[] = {
        { "https://localhost/api/v1", true },
        { "https://LOCALHOST:8443/api/v1", true },
        { "https://127.0.0.1/api/v1", true },
        { "https://127.8.0.3/api/v1", true },
        { "https://[::1]/api/v1", true },
        { "https://api.dovrenta.app/api/v1", false },
        { "https://localhost.dovrenta.app/api/v1", false },
        { "https://10.0.0.1/api/v1", false },
        { "", false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isServiceOnThisMachine(QUrl(QString::fromLatin1(c.url))), c.onThisMachine) << c.url;
    }
}

} // namespace
} // namespace dovrenta
