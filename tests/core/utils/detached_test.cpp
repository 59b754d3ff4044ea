#include "core/utils/detached.h"

#include "run_task.h"

#include <QCoroTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

namespace dovrenta {
namespace {

using namespace std::chrono_literals;

QStringList* captured = nullptr;

void capture(QtMsgType, const QMessageLogContext&, const QString& message)
{
    captured->append(message);
}

// Fails (or not) only after a wait, when whoever started it has long returned.
QCoro::Task<> laterFailing(int kind)
{
    QTimer timer;
    timer.start(5ms);
    co_await timer;
    if (kind == 1) {
        throw std::runtime_error("disk full");
    }
    if (kind == 2) {
        throw 42;
    }
}

TEST(DetachedTest, AFailureThatEscapesTheTaskIsLoggedAndGoesNoFurther)
{
    const struct {
        int kind;
        QStringList logged;
    } cases[] = {
        { 0, {} },
        { 1, { QStringLiteral("Saving failed: disk full") } },
        { 2, { QStringLiteral("Saving failed.") } },
    };
    for (const auto& testCase : cases) {
        QStringList messages;
        captured = &messages;
        const QtMessageHandler previous = qInstallMessageHandler(capture);
        detached(laterFailing(testCase.kind), "Saving");
        EXPECT_TRUE(messages.isEmpty()) << "nothing is logged before the task ends";
        test::waitUntil([&] { return !messages.isEmpty(); }, 200ms);
        qInstallMessageHandler(previous);
        EXPECT_EQ(messages, testCase.logged) << testCase.kind;
    }
}

} // namespace
} // namespace dovrenta
