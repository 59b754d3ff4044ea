#include "core/state/providers.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

inline const Provider<int> oneProvider{[](Ref&) { return 1; }};
inline const Provider<int> twoProvider{[](Ref& ref) { return ref.watch(oneProvider) + 1; }};

TEST(ProviderContainerSmoke, Reads)
{
    ProviderContainer container;
    EXPECT_EQ(container.read(twoProvider), 2);
}

} // namespace
} // namespace dovrenta
