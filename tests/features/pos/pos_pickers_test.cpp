// The POS pickers as a cashier uses them: over the theme's sheets, with the
// keyboard (Enter picks the focused row, Escape cancels) and the mouse.
#include "core/feedback/feedback_card.h"
#include "core/localization/app_localization_providers.h"
#include "features/pos/application/catalogue_item_choice.h"
#include "features/pos/presentation/catalogue_pickers.h"
#include "features/pos/presentation/customer_picker_sheets.h"
#include "features/pos/presentation/delivery_location_sheet.h"
#include "features/pos/presentation/pos_picker_texts.h"
#include "features/pos/presentation/seat_numbers_validator.h"
#include "features/pos/presentation/table_picker_sheets.h"
#include "features/pos/presentation/widget_pos_interactions.h"
#include "layout_check.h"
#include "run_task.h"
#include "shared/router/app_router.h"
#include "shared/router/route_names.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/modal_bottom_sheet.h"
#include "shared/widgets/picker_list.h"
#include "shared/widgets/search_picker_sheet.h"
#include "support/sheet_window_test.h"
#include "unreadable_prices.h"
#include "widget_snapshot.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

// Text goes through fromLatin1, so ids, names and states given here must stay Latin-1. A name in
// another script would come out garbled.
DiningTable pickerTable(const char* id, const char* area, const char* name, qint64 seats, const char* state)
{
    return { .id = QString::fromLatin1(id),
        .diningAreaId = QString::fromLatin1(area),
        .name = QString::fromLatin1(name),
        .seatCount = seats,
        .operationalState = QString::fromLatin1(state) };
}

// Two areas with five tables that together cover the interesting states. T1 is occupied, T2
// available, T3 waiting for its bill, H1 available, and H2 available by state but locked. Hall is
// inactive, yet its tables still belong to the list. Many expected counts and row orders below
// derive from this data, so a table added here changes them; tests that need another table append
// it to their own copy.
PosTablePickerInput tables()
{
    DiningArea garden { .id = u"g"_qs, .name = u"Garden"_qs, .floor = u"1"_qs };
    garden.tables = { pickerTable("t1", "g", "T1", 4, "occupied"),
        pickerTable("t2", "g", "T2", 2, "available"), pickerTable("t3", "g", "T3", 6, "billing_pending") };
    DiningArea hall { .id = u"h"_qs, .name = u"Hall"_qs, .isActive = false };
    hall.tables
        = { pickerTable("h1", "h", "H1", 4, "available"), pickerTable("h2", "h", "H2", 8, "available") };
    PosTablePickerInput input { .areas = { garden, hall }, .currentTableId = u"t2"_qs };
    // The picker's own session differs from the session holding the lock on H2, which makes that
    // lock someone else's and takes H2 out of the available tables.
    input.locks.sessionId = u"pos-mine"_qs;
    input.locks.locks.insert(
        u"h2"_qs, { .diningTableId = u"h2"_qs, .lockedByName = u"Ravi"_qs, .sessionId = u"pos-other"_qs });
    return input;
}

// Without portions the item is sold at its own price of 120, which the item picker turns into a
// default portion. With portions, their prices are the ones the pickers show.
CatalogItem item(const char* id, const char* name, QList<CatalogItemPortion> portions = {})
{
    CatalogItem made;
    made.id = QString::fromLatin1(id);
    made.name = QString::fromLatin1(name);
    made.price = 120;
    made.portions = std::move(portions);
    return made;
}

// The order of the portions is part of the fixture: tests address them by index (0 Half, 1 Full, 2
// Family) and expect the rows in this order. The three prices differ, so a search for a price
// finds exactly one.
const CatalogItem biryani = item("b", "Biryani",
    { { .id = u"half"_qs, .name = u"Half"_qs, .price = 180 },
        { .id = u"full"_qs, .name = u"Full"_qs, .price = 250 },
        { .id = u"family"_qs, .name = u"Family"_qs, .price = 600 } });

class PosPickersTest : public test::SheetWindowTest {
protected:
    // Looked up anew at each call rather than stored, because a test may open several sheets in
    // turn and each brings its own list.
    PickerList* rows() const { return sheet()->findChild<PickerList*>(); }
    // Reads the titles from the row data in display order, so rows scrolled out of view count too.
    QStringList titles() const
    {
        QStringList shown;
        for (const PickerRow& row : rows()->rows()) {
            shown.append(row.title);
        }
        return shown;
    }
    void search(const QString& text) const
    {
        // setText replaces the whole search, so successive calls don't add up; an empty string
        // lifts the filter again.
        sheet()->findChild<QLineEdit*>(u"pickerSearch"_qs)->setText(text);
    }
    // Puts the keyboard on the list, moves down `steps` rows and presses `key`.
    void press(int steps, Qt::Key key = Qt::Key_Return) const
    {
        // Steps count from the row that is current when the list gets the focus, so press(0) picks
        // that row itself. The key is sent to the list even for Escape, which shows that
        // cancelling works while the keyboard is on the rows. The sheet may be gone once this
        // returns, so look nothing up in it afterwards without checking.
        rows()->setFocus();
        for (int step = 0; step < steps; ++step) {
            QTest::keyClick(rows(), Qt::Key_Down);
        }
        QTest::keyClick(rows(), key);
    }
    // Gives null when no child has both this name and this type. Tests use that to assert that a
    // button was not created; elsewhere the result is dereferenced directly, so a renamed widget
    // crashes the test instead of failing it politely.
    template <typename T> T* child(const char* name) const
    {
        return sheet()->findChild<T*>(QLatin1String(name));
    }

    ProviderContainer container;
};

TEST_F(PosPickersTest, TheTablePickerOffersOnlySelectableTablesAndCountsChipsWithoutTheSearch)
{
    // The sheet is already open when pick returns, while the task stays pending until a choice or
    // a cancel. The test therefore drives the sheet first and runs the task to its end last.
    auto picking = TablePickerSheet::pick(container, &window, tables());
    ASSERT_TRUE(sheet());
    // Available are T2 and H1. H2 has the state "available" too but is locked, so it adds to the
    // total alone.
    EXPECT_EQ(child<QLabel>("sheetSubtitle")->text(), u"2 available - 5 total"_qs);
    // Tables that can be taken come first, then the one being billed, then the occupied one, and
    // the locked one last.
    EXPECT_EQ(titles(), (QStringList { u"T2"_qs, u"H1"_qs, u"T3"_qs, u"T1"_qs, u"H2"_qs }));
    QStringList chips;
    for (QAbstractButton* chip : sheet()->findChildren<QPushButton*>()) {
        // The sheet holds other push buttons, such as the back button; being checkable is what
        // tells a filter chip from them.
        if (chip->isCheckable()) {
            chips.append(chip->text());
        }
    }
    // The states add up to the total: 2 + 1 + 1 + 0 + 0 + 1 = 5. H2 is counted under Locked and
    // not under Available as well.
    const QStringList counts { u"All 5"_qs, u"Available 2"_qs, u"Occupied 1"_qs, u"Billing 1"_qs,
        u"Ready to free 0"_qs, u"Cleaning 0"_qs, u"Locked 1"_qs };
    EXPECT_EQ(chips, counts);
    // No table title contains "hall", so both hits come from the area's name, matched without
    // regard to case.
    search(u"hall"_qs);
    EXPECT_EQ(titles(), (QStringList { u"H1"_qs, u"H2"_qs }));
    const PickerRow& locked = rows()->rows()[1];
    EXPECT_FALSE(locked.enabled);
    EXPECT_EQ(locked.badge, u"Locked"_qs);
    EXPECT_EQ(locked.subtitle, u"Hall - 8 seats\nLocked by Ravi"_qs);
    EXPECT_TRUE(child<QPushButton>("tablePickerBack")) << "chips keep their counts while searching";
    for (QAbstractButton* chip : sheet()->findChildren<QPushButton*>()) {
        if (chip->isCheckable()) {
            // A chip that followed the search would now read "All 2", which is not among the
            // counts taken before it.
            EXPECT_TRUE(counts.contains(chip->text())) << chip->text().toStdString();
        }
    }
    // The locked table cannot be picked: the mouse passes over it.
    QTest::mouseClick(
        rows()->viewport(), Qt::LeftButton, {}, rows()->visualRect(rows()->model()->index(1, 0)).center());
    // Picking a row closes the sheet, so a sheet that is still open shows that the click on H2 was
    // ignored.
    ASSERT_TRUE(sheet());
    // The seat filter works together with the search, which is emptied next so that both areas are
    // back. At least 4 seats leaves T1 (4), T3 (6), H1 (4) and H2 (8), and drops T2 with its 2.
    child<QComboBox>("tablePickerSeats")->setCurrentIndex(2); // 4+
    search(QString());
    EXPECT_EQ(titles(), (QStringList { u"H1"_qs, u"T3"_qs, u"T1"_qs, u"H2"_qs }));
    press(0);
    const std::optional<PosTableChoice> chosen = test::runTask(std::move(picking));
    // Two levels are checked: an empty optional means the picker was cancelled, a choice without a
    // table means the cashier went back to the areas.
    ASSERT_TRUE(chosen && chosen->table);
    EXPECT_EQ(chosen->table->id, u"h1"_qs);
}

// The header counts the tables the list shows; every line of a tile, the
// seat choices and a lock without a name are in the selected language.
TEST_F(PosPickersTest, TheTablePickerSpeaksTheSelectedLanguageAndCountsWhatItsListShows)
{
    // T4 covers two texts at once: one seat asks for the singular form, and a lock without a name
    // asks for the "another user" line. Starting in Garden limits the list to T1 to T4, of which
    // T2 alone is available, hence "1 available - 4 total" although the input holds six tables.
    PosTablePickerInput input = tables();
    input.areas[0].tables.append(pickerTable("t4", "g", "T4", 1, "available"));
    input.locks.locks.insert(u"t4"_qs, { .diningTableId = u"t4"_qs, .sessionId = u"pos-other"_qs });
    input.initialAreaId = u"g"_qs;
    const struct {
        const char* language;
        const char* header;
        const char* any;
        const char* lockedTile;
    } cases[] = {
        { "en", "1 available - 4 total", "Any", "Garden - 1 seat\nLocked by another user" },
        { "hi", "1 उपलब्ध - कुल 4", "कोई भी", "Garden - 1 सीट\nकिसी दूसरे यूज़र ने लॉक किया है" },
        { "ta", "1 கிடைக்கும் - மொத்தம் 4", "ஏதேனும்", "Garden - 1 இருக்கை\nவேறொரு பயனர் பூட்டியுள்ளார்" },
    };
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.language);
        // Built directly, without a window or a task, since nothing is picked here; the callback
        // may therefore do nothing. Each language gets a new sheet that is destroyed at the end of
        // its turn.
        TablePickerSheet picker(
            AppTranslations(QString::fromLatin1(expected.language)), input, [](PosTableChoice) {});
        EXPECT_EQ(picker.findChild<QLabel*>(u"sheetSubtitle"_qs)->text(), QString::fromUtf8(expected.header));
        EXPECT_EQ(picker.findChild<QComboBox*>(u"tablePickerSeats"_qs)->itemText(0),
            QString::fromUtf8(expected.any));
        const QList<PickerRow> shown = picker.findChild<PickerList*>()->rows();
        // Has to stop the test when it fails, because last() must not be called on an empty list.
        // The last row is T4: locked tables sort to the end.
        ASSERT_EQ(shown.size(), 4);
        EXPECT_EQ(shown.last().subtitle, QString::fromUtf8(expected.lockedTile));
    }
    // Pictured in Hindi and Tamil in a window of 900 and of 1920 px.
    AppTheme(ThemeBrightness::light).apply(*qApp);
    for (const char* language : { "hi", "ta" }) {
        for (const int width : { 900, 1920 }) {
            const QString shot
                = QStringLiteral("table_picker_%1_%2").arg(QString::fromLatin1(language)).arg(width);
            SCOPED_TRACE(shot.toStdString());
            QWidget frame;
            frame.resize(width, 900);
            frame.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
            auto* picker = new TablePickerSheet(
                AppTranslations(QString::fromLatin1(language)), input, [](PosTableChoice) {});
            ModalBottomSheet::open(&frame, picker, 0.92, true, 960);
            frame.activateWindow();
            // Showing, activating and laying out happen through the event loop. Measuring before
            // the window is active and the short wait has processed pending events could judge a
            // sheet that has not reached its final size.
            ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
            QTest::qWait(50);
            EXPECT_EQ(test::clippedTextsOf(&frame), QStringList());
            EXPECT_FALSE(test::saveWidgetPng(&frame, shot).isEmpty());
        }
    }
}

// Every message of the POS looks like what it tells: done, information,
// refused or failed, each with a glyph and colour of its own.
TEST(PosNoticeLookTest, EachMessageLooksLikeWhatItTells)
{
    const PosTableLock ravi { .diningTableId = u"t1"_qs, .lockedByName = u"Ravi"_qs };
    // Each text passes through two mappings: posNoticeKind sorts the message into a kind of
    // notice, and feedbackKind turns that kind into the look of the card. A key that ends up in
    // the wrong group shows here under its English text.
    const struct {
        PosText text;
        FeedbackKind look;
    } cases[] = {
        { posText("pos.bill.created", "Bill {bill} created", { { u"bill"_qs, u"B-1"_qs } }),
            FeedbackKind::info },
        { posText("pos.drafts.saved", "Draft saved: {label}"), FeedbackKind::info },
        { posText("pos.drafts.restored", "Draft restored: {label}"), FeedbackKind::info },
        { posText("pos.print.default_saved", "{size} set as default."), FeedbackKind::info },
        { posText("pos.print.store_missing",
              "Store details could not be loaded, so the receipt prints without them."),
            FeedbackKind::notice },
        { posText("pos.error.order_mode_required", "Select an order mode before sending KOT."),
            FeedbackKind::warning },
        { posText("pos.error.table_required", "Select a table before sending KOT."), FeedbackKind::warning },
        { posText("pos.error.customer_required", "Select a customer for takeaway or delivery."),
            FeedbackKind::warning },
        { posText("pos.error.delivery_location_required", "Add a delivery location before sending KOT."),
            FeedbackKind::warning },
        { posText("pos.error.invalid_item", "Enter a valid item, price and quantity."),
            FeedbackKind::warning },
        { posText("pos.error.quantity_limit", "Quantity can be at most {max}."), FeedbackKind::warning },
        { posText("pos.error.no_bill_permission", "You do not have permission to bill."),
            FeedbackKind::warning },
        { posText("pos.prepared_item.blocked", "Prepared item changes are disabled in settings."),
            FeedbackKind::warning },
        { posText("pos.invoice.share_unavailable", "Customer phone or invoice URL is not available."),
            FeedbackKind::warning },
        { tableTakenText(ravi, posText("pos.table.locked", "-")), FeedbackKind::warning },
        { tableTakenText(
              std::nullopt, posText("pos.table.locked", "This table is locked on another device.")),
            FeedbackKind::warning },
        { tableTakenText(std::nullopt,
              posText("pos.table.lock_failed", "Could not lock this table. Please refresh and try again.")),
            FeedbackKind::error },
        { posText("pos.error.kot_not_sent_unreachable",
              "The service cannot be reached. The KOT was not sent; the cart is kept."),
            FeedbackKind::error },
    };
    for (const auto& [text, look] : cases) {
        SCOPED_TRACE(text.englishText().toStdString());
        EXPECT_EQ(WidgetPosInteractions::feedbackKind(posNoticeKind(text)), look);
    }
    // The given text is just a fallback for a lock that is not known. With Ravi's lock at hand the
    // holder is named, and the "-" passed in must not appear. Without a lock the fallback keeps
    // its own look, which is why "locked" warns above while "lock_failed" is an error.
    EXPECT_EQ(tableTakenText(ravi, posText("pos.table.locked", "-")).englishText(),
        u"This table is being taken by Ravi."_qs);
    // The four looks differ in glyph and in colour.
    QSet<int> glyphs;
    // A set drops duplicates, so two looks sharing a glyph or a colour would bring its size below
    // 4.
    QSet<QRgb> colours;
    for (const FeedbackKind kind :
        { FeedbackKind::info, FeedbackKind::notice, FeedbackKind::warning, FeedbackKind::error }) {
        glyphs.insert(int(FeedbackCard::glyphOf(kind)));
        colours.insert(FeedbackCard::colorOf(kind).rgba());
    }
    EXPECT_EQ(glyphs.size(), 4);
    EXPECT_EQ(colours.size(), 4);
    EXPECT_EQ(FeedbackCard::glyphOf(FeedbackKind::info), FeedbackGlyph::checkCircle)
        << "only a success is ticked";
}

TEST(PickerListTest, TheTilesStayInTwoColumnsWhenTheScrollBarComesAndAClickPicksTheTileUnderThePointer)
{
    PickerList list;
    QList<PickerRow> rows;
    // Thirty tiles need far more than the 300 px of height even in two columns, which forces the
    // scroll bar to appear.
    for (int index = 1; index <= 30; ++index) {
        rows.append({ .title = u"G"_qs + QString::number(index) });
    }
    list.setRows(rows);
    list.setTwoColumnWidth(600);
    // Wide enough for two columns, but not once the scroll bar takes its room.
    const int scrollBar = list.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &list);
    // Half a scroll bar above the limit is the critical width. With a bar of 16 px the list is 608
    // px wide, but about 592 remain beside the bar, less than the 600 for two columns. A list that
    // decided by the remaining width would fall back to one column here.
    list.resize(600 + scrollBar / 2, 300);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    // Lets pending layout work finish, so that the scroll bar and the tile positions read below
    // are the settled ones.
    QCoreApplication::processEvents();
    // A precondition of the test: without the bar the width never shrinks, and the checks below
    // would pass without proving anything.
    ASSERT_TRUE(list.verticalScrollBar()->isVisible());

    const QRect first = list.visualRect(list.model()->index(0, 0));
    const QRect second = list.visualRect(list.model()->index(1, 0));
    EXPECT_EQ(second.top(), first.top()) << "G1 and G2 side by side";
    EXPECT_GT(second.left(), first.right());
    std::optional<int> picked;
    QObject::connect(&list, &PickerList::picked, [&picked](int row) { picked = row; });
    // visualRect gives viewport coordinates, so the click goes to the viewport and not to the list
    // widget around it. The second tile is the telling one: a hit test that still assumed one
    // column would give another row or none.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(picked, 1);
}

// Qt's message handler is a plain function and cannot carry a capture, so it reaches the test's
// list through this pointer. It must point to a living list for as long as the handler is
// installed.
QStringList* pickerListWarnings = nullptr;

void keepPickerListWarning(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // Other messages are dropped, so debug output from the platform cannot fail the test.
    if (type == QtWarningMsg) {
        pickerListWarnings->append(message);
    }
}

// The theme sizes fonts in pixels: a row's lines below its title are drawn
// smaller than the title, and painting them asks for no impossible font.
TEST(PickerListTest, TheLinesBelowATitleAreSmallerInAFontSizedInPixels)
{
    PickerList list;
    QFont font = list.font();
    // A font sized in pixels reports a point size of -1. Code that made the smaller font by
    // subtracting from the point size would ask for a size below zero, and Qt answers that with a
    // warning, which the handler collects.
    font.setPixelSize(14);
    list.setFont(font);
    // The two rows differ by exactly one line below the title, so the difference of their heights
    // is the height of such a line.
    list.setRows({ { .title = u"T1"_qs, .subtitle = u"Garden"_qs },
        { .title = u"T2"_qs, .subtitle = u"Garden\n4 seats"_qs } });
    list.resize(400, 300);
    QStringList warnings;
    pickerListWarnings = &warnings;
    const QtMessageHandler previous = qInstallMessageHandler(keepPickerListWarning);
    list.show();
    // The result is kept and asserted after the old handler is back. A failing ASSERT returns from
    // the test at once, which would leave the handler installed with a pointer to a list that no
    // longer exists.
    const bool exposed = QTest::qWaitForWindowExposed(&list);
    // Renders the widget on the spot, so the rows are certain to be painted while the warnings are
    // being collected.
    list.grab();
    qInstallMessageHandler(previous);
    ASSERT_TRUE(exposed);
    EXPECT_EQ(warnings, QStringList());

    QStyleOptionViewItem option;
    option.font = list.font();
    // Margins and the title line are in both heights and cancel out; what remains is the second
    // line below the title. It must be lower than a line of the title's font, and above zero, or
    // the line would have no room.
    const int secondLine = list.itemDelegate()->sizeHint(option, list.model()->index(1, 0)).height()
        - list.itemDelegate()->sizeHint(option, list.model()->index(0, 0)).height();
    EXPECT_LT(secondLine, QFontMetrics(font).lineSpacing());
    EXPECT_GT(secondLine, 0);
}

TEST_F(PosPickersTest, TheTablePickerGoesBackToTheAreasOrClosesWithNothing)
{
    auto back = TablePickerSheet::pick(container, &window, tables());
    child<QPushButton>("tablePickerBack")->click();
    // Going back is an answer of its own: a choice with no table in it, from which the caller can
    // tell it apart from Escape, where the optional itself is empty.
    EXPECT_EQ(test::runTask(std::move(back)), PosTableChoice {});

    auto escaped = TablePickerSheet::pick(container, &window, tables());
    press(0, Qt::Key_Escape);
    EXPECT_EQ(test::runTask(std::move(escaped)), std::nullopt);
}

TEST(PosAreaSubtitleTest, TheAreaSummaryIsWrittenInTheSelectedLanguage)
{
    // A copy, so the extra table stays in this test. Garden now has four tables, of which T2 with
    // 2 seats is available, giving "1/4 tables" and "2 seats". The occupied T1 is not mentioned
    // apart from the total of four. The cleaning part is written because T4 needs cleaning.
    DiningArea garden = tables().areas.front();
    garden.tables.append(pickerTable("t4", "g", "T4", 2, "cleaning_pending"));
    const std::pair<const char*, const char*> cases[] = {
        { "en", "Floor 1 - 1/4 tables available - 2 seats available - 1 billing - 1 cleaning - Active" },
        { "ta",
            "தளம் 1 - 1/4 மேசைகள் கிடைக்கும் - 2 இருக்கைகள் கிடைக்கும் - பில்லிங்: 1 - சுத்தம்: 1 - "
            "செயலில்" },
        { "hi", "मंज़िल 1 - 1/4 टेबल उपलब्ध - 2 सीटें उपलब्ध - बिलिंग: 1 - सफ़ाई: 1 - सक्रिय" },
    };
    for (const auto& [language, subtitle] : cases) {
        EXPECT_EQ(posAreaSubtitle(AppTranslations(QString::fromLatin1(language)), garden),
            QString::fromUtf8(subtitle))
            << language;
    }
}

TEST_F(PosPickersTest, TheAreaPickerSearchesNameAndFloorAndSummarisesTheTables)
{
    const PosTablePickerInput input = tables();
    auto picking = AreaPickerSheet::pick(container, &window, input.areas, u"h"_qs);
    // The same area without a table to clean: the cleaning part is left out altogether instead of
    // reading "0 cleaning".
    EXPECT_EQ(rows()->rows()[0].subtitle,
        u"Floor 1 - 1/3 tables available - 2 seats available - 1 billing - Active"_qs);
    EXPECT_TRUE(rows()->rows()[1].marked);
    // An inactive area is labelled as such but remains selectable, and this test goes on to pick
    // it.
    EXPECT_TRUE(rows()->rows()[1].subtitle.endsWith(u" - Inactive"_qs));
    search(u"nothing"_qs);
    EXPECT_EQ(child<QLabel>("pickerEmpty")->text(), u"No areas found."_qs);
    // The leading space and the capitals check that the search is trimmed and ignores case.
    search(u" HAL"_qs);
    EXPECT_EQ(titles(), QStringList { u"Hall"_qs });
    press(0);
    const std::optional<DiningArea> chosen = test::runTask(std::move(picking));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->id, u"h"_qs);
}

TEST_F(PosPickersTest, TheItemPickerTakesASinglePortionInOneTapAndAsksForOneOfSeveral)
{
    const QList<CatalogItem> offered { biryani, item("t", "Tea") };
    // The rows are indexes into the offered items: 0 is Biryani, 1 is Tea. A portionRow of -1 says
    // the first press must already finish the pick.
    struct Case {
        int row;
        QString portionSearch;
        int portionRow;
        CatalogueItemSelection expected;
    };
    const Case cases[] {
        // Tea has no portions: its "Full" portion at the item's price, in one tap.
        { 1, {}, -1, { offered[1], CatalogItemPortion::defaultForItem(u"t"_qs, 120) } },
        { 0, u"250"_qs, 0, { biryani, biryani.portions[1] } },
        { 0, {}, 2, { biryani, biryani.portions[2] } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        auto picking = CatalogueItemPickerSheet::pick(container, &window, offered);
        press(c.row);
        if (c.portionRow >= 0) {
            ASSERT_TRUE(sheet()) << "several portions lead to the portion step";
            // Checked before the search, while Half is still the first row.
            EXPECT_EQ(rows()->rows()[0].subtitle, u"₹180 - Portions are billed separately"_qs);
            // "250" matches the price of Full alone, so that portion moves up to row 0. The empty
            // search of the last case keeps all three rows, with Family at row 2.
            search(c.portionSearch);
            press(c.portionRow);
        }
        EXPECT_EQ(test::runTask(std::move(picking)), c.expected);
    }

    // The item found by a search shows all its portions, with the search empty again.
    auto picking = CatalogueItemPickerSheet::pick(container, &window, offered);
    // No portion name contains "biry". Were the text carried over into the portion step, none of
    // the rows expected below would be shown.
    search(u"biry"_qs);
    press(0);
    EXPECT_EQ(child<QLineEdit>("pickerSearch")->text(), QString());
    EXPECT_EQ(titles(), (QStringList { u"Half"_qs, u"Full"_qs, u"Family"_qs }));
    press(0, Qt::Key_Escape);
    // Escape in the portion step ends the whole pick; it does not lead back to the items.
    EXPECT_EQ(test::runTask(std::move(picking)), std::nullopt);
}

TEST_F(PosPickersTest, AnItemOfUnknownPriceIsOfferedAsSuch)
{
    for (const test::UnreadablePrice& c : test::unreadablePrices) {
        SCOPED_TRACE(c.what);
        // The item is built from JSON and passes the filter for available items, so the test
        // covers the way from a price that cannot be read to the row on screen. The item has to
        // survive that filter and show that its price is unknown, not appear as free or vanish.
        const QList<CatalogItem> offered = availableCatalogueItems({ { .category = { .id = u"mains"_qs },
            .items = { CatalogItem::fromJson(test::vegThaliAt(c.price)) } } });
        ASSERT_EQ(offered.size(), 1);
        auto picking = CatalogueItemPickerSheet::pick(container, &window, offered);
        EXPECT_EQ(rows()->rows()[0].subtitle, u"Price unknown"_qs);
        // Each round closes its sheet, so that the next one looks at the sheet it has just opened.
        press(0, Qt::Key_Escape);
        EXPECT_EQ(test::runTask(std::move(picking)), std::nullopt);
    }
}

// Enter in the search picks the only item it leaves; with more than one it picks nothing.
TEST_F(PosPickersTest, EnterInTheItemSearchPicksTheOnlyItemFound)
{
    const QList<CatalogItem> offered { biryani, item("t", "Tea"), item("c", "Coffee") };
    auto picking = CatalogueItemPickerSheet::pick(container, &window, offered);
    auto* field = child<QLineEdit>("pickerSearch");
    // "e" occurs in Tea and Coffee but not in Biryani, which leaves two items.
    search(u"e"_qs);
    // The key goes to the search field, not to the list. Enter on the list would pick the focused
    // row however many are shown.
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(sheet()) << "two items found: Enter picks neither";
    EXPECT_EQ(titles(), (QStringList { u"Tea"_qs, u"Coffee"_qs }));
    search(u"tea"_qs);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(test::runTask(std::move(picking)),
        (CatalogueItemSelection { offered[1], CatalogItemPortion::defaultForItem(u"t"_qs, 120) }));
}

TEST_F(PosPickersTest, ThePortionPickerMarksTheCurrentPortionAndHandsBackTheChosenId)
{
    auto picking = CataloguePortionPickerSheet::pick(container, &window, biryani, u"full"_qs);
    EXPECT_EQ(child<QLabel>("sheetSubtitle")->text(), u"Biryani"_qs);
    QList<bool> marks;
    for (const PickerRow& row : rows()->rows()) {
        marks.append(row.marked);
    }
    EXPECT_EQ(marks, (QList<bool> { false, true, false }));
    // Here the row gives just the price; the hint that portions are billed separately belongs to
    // the item picker's portion step.
    EXPECT_EQ(rows()->rows()[2].subtitle, u"₹600"_qs);
    press(2);
    // The result is the portion's id alone, unlike the item picker, which hands back item and
    // portion together.
    EXPECT_EQ(test::runTask(std::move(picking)), u"family"_qs);
}

class DeliveryLocationSheetTest : public PosPickersTest {
protected:
    const QList<CustomerLocation> saved {
        { .id = u"l1"_qs, .label = u"Home"_qs, .address = u"1 Beach Rd"_qs },
        { .id = u"l2"_qs, .label = u"Office"_qs, .address = u"2 MG Rd"_qs }
    };

    QString error() const
    {
        // The label exists all the time and is merely hidden while there is no error, so its
        // visibility decides, and a text left in a hidden label does not count.
        const auto* label = child<QLabel>("deliveryLocationError");
        return label->isVisible() ? label->text() : QString();
    }
    void use() const { child<QPushButton>("deliveryLocationUse")->click(); }
};

TEST_F(DeliveryLocationSheetTest, OneTimeAddressesAreCheckedInOrderAndHandedBack)
{
    // A longitude without a latitude is accepted as a start and shown as it was given, "77.0".
    // Places read from a link are written with seven decimals instead.
    auto picking = DeliveryLocationSheet::pick(container, &window, { .longitude = 77.0 });
    EXPECT_FALSE(child<QAbstractButton>("deliveryLocationSaved")->isEnabled()) << "no saved locations";
    EXPECT_TRUE(child<QAbstractButton>("deliveryLocationOneTime")->isChecked());
    EXPECT_FALSE(child<QPushButton>("deliveryLocationPickOnMap")) << "no map picker yet";
    auto* latitude = child<QLineEdit>("deliveryLocationLatitude");
    auto* longitude = child<QLineEdit>("deliveryLocationLongitude");
    EXPECT_EQ(longitude->text(), u"77.0"_qs);
    auto* link = child<QLineEdit>("deliveryLocationMapLink");
    // A link that names no place (a short link, one out of range) clears the earlier link's place.
    for (const QString& nameless :
        { u"https://maps.example/s/Xk3pQ9"_qs, u"https://maps.example/place/@95.1,77.5946,17z"_qs }) {
        // A valid link comes first each time, so there is a place to clear. The second nameless
        // link does contain coordinates, but latitude 95.1 lies beyond 90. Leaving the old place
        // in the fields would send the delivery to an address that the new link does not mean.
        link->setText(u"geo:9.98,76.29"_qs);
        link->setText(nameless);
        EXPECT_EQ(latitude->text() + longitude->text(), QString()) << nameless.toStdString();
    }
    link->setText(u"geo:9.98,76.29"_qs);
    link->clear();
    EXPECT_EQ(latitude->text(), u"9.9800000"_qs) << "no link: the place stays";
    link->setText(u" https://maps.example/place/@12.9716,77.5946,17z "_qs);
    EXPECT_EQ(latitude->text(), u"12.9716000"_qs);
    EXPECT_EQ(longitude->text(), u"77.5946000"_qs);

    // Address and latitude are now both wrong, so the message shows which is checked first.
    // Filling in the address then brings up the latitude.
    latitude->setText(u"91"_qs);
    use();
    EXPECT_EQ(error(), u"Delivery address is required."_qs) << "the address comes first";
    child<QPlainTextEdit>("deliveryLocationAddress")->setPlainText(u"  12 MG Road "_qs);
    use();
    EXPECT_EQ(error(), u"Enter valid latitude and longitude values."_qs);
    latitude->setText(u"12.5"_qs);
    // A latitude alone passes the check, as the label error further on shows: the sheet got past
    // the coordinates.
    longitude->clear();
    // Saving for later makes the label mandatory. It comes filled with a default, so the test has
    // to blank it to reach the error.
    child<QAbstractButton>("deliveryLocationSaveForLater")->click();
    auto* label = child<QLineEdit>("deliveryLocationLabel");
    EXPECT_EQ(label->text(), u"New location"_qs);
    label->setText(u" "_qs);
    use();
    EXPECT_EQ(error(), u"Location label is required."_qs);
    label->setText(u" Shop "_qs);
    use();
    // Address, link and label come back trimmed. The latitude is the 12.5 typed last and not the
    // link's 12.9716, since editing a field does not touch the link, and the cleared longitude
    // stays unset instead of becoming 0.
    EXPECT_EQ(test::runTask(std::move(picking)),
        (PosLocationDraft { .isOneTime = true,
            .address = u"12 MG Road"_qs,
            .mapLink = u"https://maps.example/place/@12.9716,77.5946,17z"_qs,
            .latitude = 12.5,
            .saveForLater = true,
            .label = u"Shop"_qs }));
}

TEST_F(DeliveryLocationSheetTest, ASavedLocationIsChosenFromTheListAndAOneTimeOneUnmarksIt)
{
    // A saved location and the one-time flag contradict each other; the flag wins. The saved id is
    // forgotten, not just hidden, so switching back to the saved list asks for a new selection.
    auto picking = DeliveryLocationSheet::pick(container, &window,
        { .locations = saved, .selectedLocationId = u"l1"_qs, .useOneTimeLocation = true });
    EXPECT_TRUE(child<QAbstractButton>("deliveryLocationOneTime")->isChecked());
    child<QAbstractButton>("deliveryLocationSaved")->click();
    EXPECT_FALSE(rows()->rows()[0].marked);
    use();
    EXPECT_EQ(error(), u"Select a delivery location."_qs);
    // In this sheet Enter on a row only marks it. The sheet stays open until the use button is
    // clicked, unlike the pickers above that close on the choice.
    press(1);
    EXPECT_TRUE(rows()->rows()[1].marked);
    use();
    EXPECT_EQ(test::runTask(std::move(picking)), PosLocationDraft { .location = saved[1] });

    bool asked = false;
    auto withMap = DeliveryLocationSheet::pick(container, &window,
        { .locations = saved,
            .selectedLocationId = u"l2"_qs,
            .pickOnMap = [&asked](MapPickerInitial) -> QCoro::Task<std::optional<MapPickedLocation>> {
                asked = true;
                co_return MapPickedLocation { 10.5, 76.25, u" Fort Kochi "_qs };
            } });
    EXPECT_TRUE(rows()->rows()[1].marked);
    child<QAbstractButton>("deliveryLocationOneTime")->click();
    child<QPushButton>("deliveryLocationPickOnMap")->click();
    ASSERT_TRUE(test::waitUntil([&] { return asked; }));
    EXPECT_EQ(child<QPlainTextEdit>("deliveryLocationAddress")->toPlainText(), u"Fort Kochi"_qs);
    EXPECT_EQ(child<QLineEdit>("deliveryLocationLatitude")->text(), u"10.5000000"_qs);
    press(0, Qt::Key_Escape);
    // What the map has written into the fields is discarded on Escape.
    EXPECT_EQ(test::runTask(std::move(withMap)), std::nullopt);
}

TEST_F(DeliveryLocationSheetTest, PickOnMapOpensTheMapPickerPageAndWritesItsPlaceWithSevenDecimals)
{
    // The redirect function returns nothing for any route, so navigation is never diverted and the
    // router's current page is the one that was pushed.
    AppRouter router { [](const RouteLocation&) { return std::optional<QString>(); }, u"/admin/pos"_qs };
    WidgetPosInteractions interactions(container, router, &window, nullptr);
    auto picking = interactions.pickDeliveryLocation(
        { .usesOneTimeLocation = true, .start = { .address = u"Old address"_qs, .latitude = 10.5 } });
    child<QPushButton>("deliveryLocationPickOnMap")->click();

    // The picker's page is pushed with the sheet's coordinates; the sheet steps aside meanwhile.
    EXPECT_EQ(router.current().routeName(), RouteNames::adminMapPicker);
    const std::optional<MapPickerInitial> initial = router.current().extraAs<MapPickerInitial>();
    ASSERT_TRUE(initial.has_value());
    EXPECT_EQ(initial->latitude, 10.5);
    // A missing longitude reaches the map page as missing. Passed on as 0 it would be a real
    // place.
    EXPECT_EQ(initial->longitude, std::nullopt);
    EXPECT_FALSE(sheet()->isVisible());

    // The latitude has eight decimals on purpose: 9.96583214 is written into the field as
    // 9.9658321.
    router.popWith(MapPickedLocation { 9.96583214, 76.2421, u" Fort Kochi "_qs });
    // The sheet resumes through the event loop after the page is popped, so its fields are read
    // once it is visible again.
    ASSERT_TRUE(test::waitUntil([&] { return sheet()->isVisible(); }));
    EXPECT_EQ(child<QLineEdit>("deliveryLocationLatitude")->text(), u"9.9658321"_qs);
    EXPECT_EQ(child<QLineEdit>("deliveryLocationLongitude")->text(), u"76.2421000"_qs);
    EXPECT_EQ(child<QPlainTextEdit>("deliveryLocationAddress")->toPlainText(), u"Fort Kochi"_qs);

    // Back from the picker changes nothing.
    child<QPushButton>("deliveryLocationPickOnMap")->click();
    router.pop();
    ASSERT_TRUE(test::waitUntil([&] { return sheet()->isVisible(); }));
    EXPECT_EQ(child<QLineEdit>("deliveryLocationLatitude")->text(), u"9.9658321"_qs);
    child<QPushButton>("deliveryLocationUse")->click();
    const std::optional<PosLocationChoice> chosen = test::runTask(std::move(picking));
    ASSERT_TRUE(chosen.has_value());
    // The choice is read back from the text field, so it carries the rounded latitude and not the
    // 9.96583214 the map page returned. Exact comparison works because both sides come from the
    // same decimal digits.
    EXPECT_EQ(chosen->point.latitude, 9.9658321);
    EXPECT_EQ(chosen->point.address, u"Fort Kochi"_qs);
}

TEST(SeatNumbersValidatorTest, KeepsDigitsCommasAndSpacesAndPutsTheCaretAtTheEndWhenItDropsAny)
{
    // In the first case the caret stands before the 3. Dropping the semicolon would put it at 4,
    // but the rule moves it to the end, at 5. The third case drops nothing, so its caret stays in
    // the middle. Tabs and line breaks count as spaces, while a full-width digit is dropped
    // although Unicode calls it a digit.
    const struct {
        QString typed;
        int caret;
        QString kept;
        int keptCaret;
    } cases[] {
        { u"1, 2;3"_qs, 5, u"1, 23"_qs, 5 },
        { u"seat 4"_qs, 6, u" 4"_qs, 2 },
        { u"3,4"_qs, 1, u"3,4"_qs, 1 },
        { u"1\t2\n3"_qs, 0, u"1\t2\n3"_qs, 0 },
        { u"１2"_qs, 2, u"2"_qs, 1 },
    };
    const SeatNumbersValidator validator;
    // Taken by value because validate changes both text and caret in place through references, and
    // the table of cases is const.
    for (auto [typed, caret, kept, keptCaret] : cases) {
        SCOPED_TRACE(typed.toStdString());
        // The validator repairs the text instead of refusing it, so the answer is Acceptable even
        // when characters were dropped.
        EXPECT_EQ(validator.validate(typed, caret), QValidator::Acceptable);
        EXPECT_EQ(typed, kept);
        EXPECT_EQ(caret, keptCaret);
    }
}

// Every picker in every language, at the widths of a small and a large
// window, in the light theme and the dark one.
TEST_F(PosPickersTest, ThePickersFitInEveryLanguage)
{
    const PosTablePickerInput input = tables();
    const QList<CatalogItem> offered { biryani, item("t", "Tea") };
    // Factories rather than sheets, because every combination of theme, language and width needs a
    // new widget built after the theme was applied. They capture by reference, so the input and
    // the items must outlive the loops.
    const std::function<QWidget*(const AppTranslations&, ProviderContainer&)> sheets[] {
        [&](const AppTranslations& texts, ProviderContainer&) {
            return new TablePickerSheet(texts, input, [](PosTableChoice) {});
        },
        [&](const AppTranslations& texts, ProviderContainer&) {
            return new AreaPickerSheet(texts, input.areas, u"g"_qs, [](DiningArea) {});
        },
        [&](const AppTranslations& texts, ProviderContainer&) {
            return new CatalogueItemPickerSheet(texts, offered, [](CatalogueItemSelection) {});
        },
        [&](const AppTranslations& texts, ProviderContainer&) {
            return new DeliveryLocationSheet(texts,
                { .sharedLocation = SharedMapLocation { .latitude = 12.9716, .longitude = 77.5946 },
                    .pickOnMap = [](MapPickerInitial) -> QCoro::Task<std::optional<MapPickedLocation>> {
                        co_return std::nullopt;
                    } },
                [](PosLocationDraft) {});
        },
        [](const AppTranslations&, ProviderContainer& language) {
            return new NewCustomerSheet(language, [](Customer) {});
        },
    };
    // Runs parallel to the factories above and is read with the same index; a new sheet needs its
    // name at the same position.
    const char* names[] { "table", "area", "item", "location", "new_customer" };
    for (const ThemeBrightness brightness : { ThemeBrightness::light, ThemeBrightness::dark }) {
        AppTheme(brightness).apply(*qApp);
        for (const char* code : { "en", "ml", "hi", "ta", "bn" }) {
            const AppTranslations texts(QString::fromLatin1(code));
            // Overrides the active translations with the ones handed to the other sheets. It is
            // declared outside the loop over the frames, so it outlives the sheet that reads from
            // it.
            ProviderContainer language { { activeTranslationsProvider.overrideWithValue(texts) } };
            for (const int width : { 900, 1280 }) {
                for (std::size_t index = 0; index < std::size(sheets); ++index) {
                    const QString name
                        = QStringLiteral("pos_picker_%1_%2_%3%4")
                              .arg(QLatin1String(names[index]), QLatin1String(code))
                              .arg(width)
                              .arg(brightness == ThemeBrightness::dark ? u"_dark"_qs : QString());
                    SCOPED_TRACE(name.toStdString());
                    QWidget frame;
                    auto* column = new QVBoxLayout(&frame);
                    // Adding the sheet to the layout makes the frame its parent, so it is deleted
                    // with the frame at the end of each turn.
                    column->addWidget(sheets[index](texts, language));
                    // A window of 900 px gives the sheet its full width, one of 1280 px gives it
                    // 960.
                    frame.resize(std::min(width, 960), 720);
                    frame.show();
                    frame.activateWindow();
                    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
                    // Two themes, five languages, two widths and five sheets make 100 layouts, and
                    // each is checked here. Pictures are saved for English and Malayalam alone,
                    // which keeps them to 40.
                    EXPECT_EQ(test::layoutFaults(&frame), QStringList());
                    // The string_view makes this a comparison of text; two plain char pointers
                    // would be compared by address.
                    if (code == std::string_view("en") || code == std::string_view("ml")) {
                        test::saveWidgetPng(&frame, name);
                    }
                }
            }
        }
    }
}

} // namespace
} // namespace dovrenta
