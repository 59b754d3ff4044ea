/*
 * Drives two real windows through activation, minimising, restoring and maximising, and counts how
 * often GuiAppLifecycle emits resumed: once for the return from minimised, not at all for the
 * rest.
 */
#include "core/sync/app_lifecycle.h"

#include "run_task.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

TEST(GuiAppLifecycleTest, OnlyAReturnFromAMinimisedWindowResumes)
{
    GuiAppLifecycle lifecycle;
    QSignalSpy resumed(&lifecycle, &AppLifecycle::resumed);
    QWindow window;
    window.show();
    QWindow other;
    other.show();

    // Moving between windows is no return.
    window.requestActivate();
    other.requestActivate();
    window.requestActivate();
    // A signal that must not come can only be given time to arrive, so events run for 50 ms before
    // the count is read.
    QTest::qWait(50);
    EXPECT_EQ(resumed.count(), 0);

    window.showMinimized();
    ASSERT_TRUE(test::waitUntil([&] { return window.windowStates().testFlag(Qt::WindowMinimized); }));
    EXPECT_EQ(resumed.count(), 0);
    window.showNormal();
    ASSERT_TRUE(test::waitUntil([&] { return resumed.count() == 1; }));
    window.showMaximized();
    QTest::qWait(50);
    EXPECT_EQ(resumed.count(), 1) << "a change of size is no return";
}

} // namespace
} // namespace dovrenta
