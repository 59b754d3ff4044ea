#include "run_task.h"
#include "shared/widgets/language_picker.h"
#include "shared/widgets/modal_bottom_sheet.h"
#include "shared/widgets/themed_dialogs.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

TEST(LanguageChoicesTest, LabelsAndTheCurrentLanguage)
{
    const auto& builtIn = builtInAppLanguages();
    EXPECT_EQ(LanguageChoices::label(builtIn[0]), u"English");
    EXPECT_EQ(LanguageChoices::label(builtIn[1]), u"മലയാളം (Malayalam)");
    EXPECT_EQ(LanguageChoices::current(builtIn, u"xx"_qs).code, u"en");
}

class LanguagePickerTest : public ::testing::Test {
protected:
    LanguagePickerTest()
    {
        window.resize(1000, 800);
        window.show();
        model.choose = [this](QString code) -> QCoro::Task<> {
            chosen.append(code);
            model.selectedCode = code;
            co_return;
        };
    }

    QWidget window;
    std::shared_ptr<ThemedDialogs> dialogs = std::make_shared<ThemedDialogs>();
    LanguagePickerModel model;
    QStringList chosen;
};

TEST_F(LanguagePickerTest, ChoosingATileStoresItAndClosesTheSheet)
{
    model.selectedCode = u"ml"_qs;
    model.loading = true;
    AppLanguageSelector selector(
        dialogs, { .showIcon = true, .showSubtitle = true }, [this] { return model; }, &window);
    selector.resize(600, 80);
    selector.show();
    EXPECT_EQ(selector.trigger()->text(), u"മലയാളം (Malayalam)");
    EXPECT_EQ(selector.subtitle(), u"Checking available languages...");
    EXPECT_TRUE(selector.isWideLayout());
    selector.resize(559, 120);
    EXPECT_FALSE(selector.isWideLayout());

    selector.trigger()->click();
    auto* sheet = window.findChild<ModalBottomSheet*>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->panel()->height(), int(800 * 0.72));
    const auto tiles = sheet->findChildren<LanguageTile*>();
    ASSERT_EQ(tiles.size(), 5);
    EXPECT_TRUE(tiles[1]->isChecked());
    EXPECT_FALSE(tiles[0]->isChecked());
    tiles[3]->click();
    ASSERT_TRUE(test::waitUntil([&] { return window.findChild<ModalBottomSheet*>() == nullptr; }));
    EXPECT_EQ(chosen, QStringList { u"ta"_qs });

    // The selected language again: stored again and closed.
    selector.refresh();
    EXPECT_EQ(selector.trigger()->text(), u"தமிழ் (Tamil)");
    selector.trigger()->click();
    window.findChild<LanguageTile*>(u"languageTile_ta"_qs)->click();
    ASSERT_TRUE(test::waitUntil([&] { return window.findChild<ModalBottomSheet*>() == nullptr; }));
    EXPECT_EQ(chosen.size(), 2);
}

TEST_F(LanguagePickerTest, CompactSelectorIsTheTriggerAloneAndAStoreFailureKeepsTheSheetOpen)
{
    AppLanguageSelector selector(
        dialogs, { .compact = true, .centered = true }, [this] { return model; }, &window);
    selector.resize(400, 60);
    EXPECT_EQ(selector.findChildren<QLabel*>().size(), 0);
    EXPECT_EQ(selector.trigger()->text(), u"English");

    model.choose = [](QString) -> QCoro::Task<> {
        throw std::runtime_error("disk full");
        co_return;
    };
    selector.trigger()->click();
    window.findChild<LanguageTile*>(u"languageTile_hi"_qs)->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.findChild<ModalBottomSheet*>());
}

} // namespace
} // namespace dovrenta
