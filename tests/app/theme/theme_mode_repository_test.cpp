/*
 * Runs the theme mode repository against a real local database and collects the modes its stream
 * emits. The tests write through the repository or straight into the settings table, wait until
 * enough modes have arrived, and then compare the collected modes or the stored row.
 */
#include "app/theme/theme_mode_repository.h"
#include "core/database/local_database.h"
#include "run_task.h"

#include <gtest/gtest.h>

#include <vector>

namespace dovrenta {
namespace {

// Takes the database by reference into a coroutine, so the database must outlive the task; the
// tests run the task to its end at once.
QCoro::Task<std::vector<LocalSetting>> themeRows(const LocalDatabase& database)
{
    co_return co_await database.localSettings()
        .select()
        .where(LocalSettings::key.equals(QStringLiteral("theme_mode")))
        .get();
}

class ThemeModeRepositoryTest : public testing::Test {
protected:
    // Declared before repository_, which is constructed from it.
    std::shared_ptr<LocalDatabase> database_ = std::make_shared<LocalDatabase>();
    ThemeModeRepository repository_{database_};
    std::vector<ThemeMode> seen_;

    StreamSubscription watch()
    {
        return repository_.watchMode().listen([this](const ThemeMode& mode) { seen_.push_back(mode); });
    }
    bool waitForModes(std::size_t count)
    {
        return test::waitUntil([&] { return seen_.size() >= count; });
    }
};

TEST_F(ThemeModeRepositoryTest, WithoutARowTheModeIsSystem)
{
    const auto subscription = watch();
    ASSERT_TRUE(waitForModes(1));
    EXPECT_EQ(seen_, std::vector<ThemeMode>{ThemeMode::system});
}

TEST_F(ThemeModeRepositoryTest, WritingLightThenDarkLeavesOneDarkRowAndEmitsEachChange)
{
    const auto subscription = watch();
    ASSERT_TRUE(waitForModes(1));
    test::runTask(repository_.setMode(ThemeMode::light));
    // Waiting between the writes keeps the expected sequence independent of how quickly changes
    // are delivered.
    ASSERT_TRUE(waitForModes(2));
    test::runTask(repository_.setMode(ThemeMode::dark));
    ASSERT_TRUE(waitForModes(3));
    EXPECT_EQ(seen_, (std::vector<ThemeMode>{ThemeMode::system, ThemeMode::light, ThemeMode::dark}));

    const auto rows = test::runTask(themeRows(*database_));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().value, QStringLiteral("dark"));
}

TEST_F(ThemeModeRepositoryTest, AStoredTextOtherThanTheThreeReadsAsSystem)
{
    // The capital D matters: stored texts are matched by exact case, so "Dark" is not the dark
    // mode.
    test::runTask(database_->localSettings().upsert(
        LocalSettingsCompanion::insert(QStringLiteral("theme_mode"), QStringLiteral("Dark"))));
    const auto subscription = watch();
    ASSERT_TRUE(waitForModes(1));
    EXPECT_EQ(seen_.back(), ThemeMode::system);

    test::runTask(repository_.setMode(ThemeMode::system));
    // Written past the repository, yet the running watch must still report it.
    test::runTask(database_->localSettings().upsert(
        LocalSettingsCompanion::insert(QStringLiteral("theme_mode"), QStringLiteral("dark"))));
    ASSERT_TRUE(test::waitUntil([&] { return seen_.back() == ThemeMode::dark; }));
    EXPECT_EQ(test::runTask(themeRows(*database_)).front().value, QStringLiteral("dark"));
}

} // namespace
} // namespace dovrenta
