/*
 * Checks how the theme mode is stored and streamed. The repository tests write through setMode or
 * straight into the settings table, collect what watchMode emits and query the rows behind it. The
 * provider test puts two databases behind one overridden provider and switches between them, so
 * themeModeProvider has to follow the current one. Values arrive some time after a write, so the
 * tests wait for the expected one before they go on.
 */
#include "core/database/local_database_provider.h"
#include "run_task.h"
#include "shared/theme/theme_mode_repository.h"

#include <gtest/gtest.h>

#include <vector>

namespace dovrenta {
namespace {

QCoro::Task<std::vector<LocalSetting>> themeRows(const LocalDatabase& database)
{
    return database.localSettings()
        .select()
        .where(LocalSettings::key.equals(QStringLiteral("theme_mode")))
        .get();
}

class ThemeModeRepositoryTest : public testing::Test {
protected:
    std::shared_ptr<LocalDatabase> database_ = std::make_shared<LocalDatabase>();
    ThemeModeRepository repository_ { database_ };
    std::vector<ThemeMode> seen_;

    // The callback writes to seen_ through this, so a test keeps the subscription in a local,
    // which is destroyed before the fixture's members.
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
    EXPECT_EQ(seen_, std::vector<ThemeMode> { ThemeMode::system });
}

TEST_F(ThemeModeRepositoryTest, WritingLightThenDarkLeavesOneDarkRowAndEmitsEachChange)
{
    const auto subscription = watch();
    // The starting value has to arrive before the first write. Otherwise the stream could begin
    // with light, and the exact list of three below would not match.
    ASSERT_TRUE(waitForModes(1));
    test::runTask(repository_.setMode(ThemeMode::light));
    ASSERT_TRUE(waitForModes(2));
    test::runTask(repository_.setMode(ThemeMode::dark));
    ASSERT_TRUE(waitForModes(3));
    EXPECT_EQ(seen_, (std::vector<ThemeMode> { ThemeMode::system, ThemeMode::light, ThemeMode::dark }));

    const auto rows = test::runTask(themeRows(*database_));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().value, QStringLiteral("dark"));
}

TEST_F(ThemeModeRepositoryTest, AStoredTextOtherThanTheThreeReadsAsSystem)
{
    // Written past the repository, since setMode takes a ThemeMode and cannot store such a text.
    // It differs from the valid one in its capital D alone, so the match is case-sensitive.
    test::runTask(database_->localSettings().upsert(
        LocalSettingsCompanion::insert(QStringLiteral("theme_mode"), QStringLiteral("Dark"))));
    const auto subscription = watch();
    ASSERT_TRUE(waitForModes(1));
    EXPECT_EQ(seen_.back(), ThemeMode::system);

    test::runTask(repository_.setMode(ThemeMode::system));
    test::runTask(database_->localSettings().upsert(
        LocalSettingsCompanion::insert(QStringLiteral("theme_mode"), QStringLiteral("dark"))));
    // The lowercase text also went in without setMode, so the stream has to follow the table
    // itself. The earlier wait left seen_ non-empty, which back() needs.
    ASSERT_TRUE(test::waitUntil([&] { return seen_.back() == ThemeMode::dark; }));
    EXPECT_EQ(test::runTask(themeRows(*database_)).front().value, QStringLiteral("dark"));
}

// Which of two restaurants' databases is the current one.
class DatabaseChoice : public Notifier<int> {
public:
    int build() override { return 0; }
    void choose(int index) { setState(index); }
};
const NotifierProvider<DatabaseChoice> databaseChoiceProvider { "databaseChoiceProvider" };

TEST(ThemeModeProviderTest, FollowsTheChoiceStoredInTheCurrentRestaurantsDatabase)
{
    const std::shared_ptr<LocalDatabase> databases[]
        = { LocalDatabase::forTenant(QStringLiteral("0b6f7c1e-3d2a-4c5b-9e8f-1a2b3c4d5e6f")),
              LocalDatabase::forTenant(QStringLiteral("7d9e0f1a-2b3c-4d5e-8f90-a1b2c3d4e5f6")) };
    // The temporary repository lives until the end of the full expression, so it outlasts the task
    // that runTask runs on it.
    test::runTask(ThemeModeRepository(databases[0]).setMode(ThemeMode::dark));
    test::runTask(ThemeModeRepository(databases[1]).setMode(ThemeMode::light));

    // Watching the choice makes the override run again when the index changes, which swaps the
    // database for everything built on it. The lambda holds the array by reference, so the array
    // is declared before the container.
    ProviderContainer container({ localDatabaseProvider.overrideWith(
        [&databases](Ref& ref) { return databases[ref.watch(databaseChoiceProvider)]; }) });
    const auto shows = [&container](ThemeMode mode) {
        return test::waitUntil([&] {
            // A state that is still loading does not count, as it could carry the mode of the
            // database just left.
            const AsyncValue<ThemeMode> state = container.read(themeModeProvider);
            return !state.isLoading() && state.hasValue() && state.value() == mode;
        });
    };
    EXPECT_TRUE(shows(ThemeMode::dark));

    container.read(databaseChoiceProvider.notifier()).choose(1);
    EXPECT_TRUE(shows(ThemeMode::light));

    // A write through the provided repository shows at once.
    test::runTask(container.read(themeModeRepositoryProvider)->setMode(ThemeMode::system));
    EXPECT_TRUE(shows(ThemeMode::system));
}

} // namespace
} // namespace dovrenta
