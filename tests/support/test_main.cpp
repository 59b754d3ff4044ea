// The main() of every test executable: a QApplication on the offscreen platform
// (unless the environment names another) and fresh temporary folders per test.
#include "temp_xdg_folders.h"

#include <QApplication>

#include <gtest/gtest.h>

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
    return RUN_ALL_TESTS();
}
