// The main() of every test executable: a QApplication on the offscreen platform
// (unless the environment names another) and fresh temporary folders per test.
#include "temp_xdg_folders.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

class FreshFoldersPerTest : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override
    {
        folders_ = std::make_unique<dovrenta::test::TempXdgFolders>();
    }
    void OnTestEnd(const testing::TestInfo&) override { folders_.reset(); }

private:
    std::unique_ptr<dovrenta::test::TempXdgFolders> folders_;
};

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dovrenta"));
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshFoldersPerTest);
    const int result = RUN_ALL_TESTS();
    // Ends without tearing the process down: a database worker or the network
    // thread of a request that a test left running may still be at work, and
    // met the application object or static data already gone. No test checks
    // what happens after its end.
    std::fflush(nullptr);
    std::_Exit(result);
}
