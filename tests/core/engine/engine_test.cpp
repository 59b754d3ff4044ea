/*
 * Checks that Engine hands back the content view, channels and entry arguments it was built with,
 * and that a first-frame request runs exactly once, whether it is made before or after the frame
 * is reported.
 */
#include "core/engine/engine.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

class EngineTest : public testing::Test {
protected:
    QWidget contentView;
    Engine engine { contentView, std::make_shared<MethodChannelRegistry>(),
        QStringList { QStringLiteral("--verbose"), QStringLiteral("dovrenta://table/42") } };
    int shown = 0;
};

TEST_F(EngineTest, CarriesWhatTheHostHandsTheApplication)
{
    EXPECT_EQ(&engine.contentView(), &contentView);
    EXPECT_TRUE(engine.channels());
    EXPECT_EQ(engine.entryArguments(),
        (QStringList { QStringLiteral("--verbose"), QStringLiteral("dovrenta://table/42") }));
}

TEST_F(EngineTest, TheFirstFrameRunsTheHostsRequestOnceWhenItComes)
{
    engine.onFirstFrame([this] { ++shown; });
    EXPECT_EQ(shown, 0);
    EXPECT_FALSE(engine.hasFirstFrame());

    engine.reportFirstFrame();
    // A repeated report must not run the stored request again, so shown stays at 1.
    engine.reportFirstFrame();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(engine.hasFirstFrame());
}

TEST_F(EngineTest, ARequestAfterTheFirstFrameRunsAtOnce)
{
    engine.reportFirstFrame();
    engine.onFirstFrame([this] { ++shown; });
    EXPECT_EQ(shown, 1);
    engine.reportFirstFrame();
    EXPECT_EQ(shown, 1);
}

} // namespace
} // namespace dovrenta
