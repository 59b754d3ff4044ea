/*
 * Checks how print preferences are turned to and from JSON, and how they are kept as text rows in
 * the local settings. The first tests convert values directly, with no database. The fixture's
 * tests write rows either through the store or straight into the settings, then read them back
 * through a watched stream or a one-off task. A bill can fall back to an older row that holds only
 * a size, and a kitchen can fall back to the shared kitchen ticket preference.
 */
#include "core/database/local_database.h"
#include "features/printing/data/print_preferences.h"
#include "run_task.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

// Parses `text` and converts it for `area`. The parse result is dereferenced unchecked, so `text`
// must be valid JSON; it need not be an object, as the `[1,2]` case shows.
PrintPreference read(PrintArea area, const char* text)
{
    return PrintPreference::fromJson(area, *json::parse(QByteArray(text)));
}

TEST(PrintPreferenceTest, ReadsTheStoredSizesAndFlags)
{
    struct Case {
        const char* json;
        ReceiptPrintSize size;
        std::optional<bool> preview;
        bool fallback;
    };
    // Unusable input falls back rather than failing: a size in the wrong case (`A4`) or not given
    // as text becomes 80mm, an unreadable preview stays unset, and a missing or null fallback is
    // on. Flags may be text, with spaces and case ignored, so ` YES ` reads as true. The size
    // `53mm` is taken as 58mm.
    const Case cases[] = {
        { R"({"size":"53mm"})", ReceiptPrintSize::mm58, std::nullopt, true },
        { R"({"size":"58mm","preview_enabled":" YES ","fallback_to_dialog":"0"})", ReceiptPrintSize::mm58,
            true, false },
        { R"({"size":"80mm","preview_enabled":false,"fallback_to_dialog":true})", ReceiptPrintSize::mm80,
            false, true },
        { R"({"size":"a4","preview_enabled":"No"})", ReceiptPrintSize::a4, false, true },
        { R"({"size":"A4","preview_enabled":"maybe","fallback_to_dialog":null})", ReceiptPrintSize::mm80,
            std::nullopt, true },
        { R"({"size":58})", ReceiptPrintSize::mm80, std::nullopt, true },
        { R"([1,2])", ReceiptPrintSize::mm80, std::nullopt, true },
    };
    for (const Case& c : cases) {
        const PrintPreference preference = read(PrintArea::bill, c.json);
        EXPECT_EQ(preference.size, c.size) << c.json;
        EXPECT_EQ(preference.previewEnabled, c.preview) << c.json;
        EXPECT_EQ(preference.fallbackToDialog, c.fallback) << c.json;
    }
}

TEST(PrintPreferenceTest, TheAreaComesFromTheCallerAndBlankPrintersAreAbsent)
{
    const PrintPreference preference
        = read(PrintArea::invoice, R"({"area":"bill","printer_url":"   ","printer_name":" Front "})");
    EXPECT_EQ(preference.area, PrintArea::invoice);
    EXPECT_FALSE(preference.printerUrl.has_value());
    EXPECT_FALSE(preference.hasPrinter());
    EXPECT_EQ(preference.printerName, QStringLiteral("Front"));
    // No preview key was given, so the invoice's default of on applies.
    EXPECT_TRUE(preference.effectivePreview());
}

TEST(PrintPreferenceTest, WritesTheKeysInOrderWithTheEffectivePreview)
{
    // The preview is unset here, yet it is written as true: toJson() stores the effective value.
    const PrintPreference invoice { .area = PrintArea::invoice, .size = ReceiptPrintSize::a4 };
    EXPECT_EQ(json::dump(invoice.toJson()),
        R"({"area":"invoice","size":"a4","preview_enabled":true,"fallback_to_dialog":true,)"
        R"("printer_url":null,"printer_name":null})");
    const PrintPreference bill { .area = PrintArea::bill,
        .size = ReceiptPrintSize::mm58,
        .previewEnabled = false,
        .fallbackToDialog = false,
        .printerUrl = QStringLiteral("ipp://front"),
        .printerName = QStringLiteral("Front") };
    EXPECT_EQ(json::dump(bill.toJson()),
        R"({"area":"bill","size":"58mm","preview_enabled":false,"fallback_to_dialog":false,)"
        R"("printer_url":"ipp://front","printer_name":"Front"})");
    // The round trip is exact because `bill` sets its preview; an unset one would come back as a
    // definite value.
    EXPECT_EQ(PrintPreference::fromJson(PrintArea::bill, bill.toJson()), bill);
    EXPECT_EQ(PrintPreference { .area = PrintArea::bill }.toJson()["preview_enabled"], false);
    EXPECT_EQ(printAreaLabelKey(PrintArea::kitchenKot), QStringLiteral("settings.print.area.kitchen_kot"));
}

class ReceiptPrintPreferencesTest : public testing::Test {
protected:
    // Declared before the store, which is built from it.
    std::shared_ptr<LocalDatabase> database = std::make_shared<LocalDatabase>();
    ReceiptPrintPreferences store { database };

    // Writes a settings row directly, past the store, so a test can plant older rows and broken
    // text.
    void put(const QString& key, const QString& value)
    {
        test::runTask(database->localSettings().upsert(LocalSettingsCompanion::insert(key, value)));
    }

    // What the area's stream gives once it has settled on `expected`.
    void expectWatched(PrintArea area, const std::optional<PrintPreference>& expected)
    {
        // The outer optional is empty until the stream has given something; the inner one is the
        // value itself, where nullopt means no preference.
        std::optional<std::optional<PrintPreference>> seen;
        const StreamSubscription subscription = store.watchPreference(area).listen(
            [&](const std::optional<PrintPreference>& value) { seen = value; });
        // Each new value replaces the last, so earlier ones may differ; the wait ends once the
        // latest equals `expected`.
        EXPECT_TRUE(test::waitUntil([&] { return seen.has_value() && *seen == expected; }))
            << "area " << printAreaKey(area).toStdString();
    }
};

TEST_F(ReceiptPrintPreferencesTest, TheOlderSizeRowServesOnlyTheBillUntilItsOwnRowIsWritten)
{
    // This row holds a bare size, not JSON, so the other fields of `legacy` are simply the
    // defaults.
    put(QStringLiteral("receipt_print_size"), QStringLiteral("80mm"));
    const PrintPreference legacy { .area = PrintArea::bill, .size = ReceiptPrintSize::mm80 };
    expectWatched(PrintArea::bill, legacy);
    expectWatched(PrintArea::invoice, std::nullopt);
    expectWatched(PrintArea::kitchenKot, std::nullopt);

    // The preview is set explicitly so that the stored copy compares equal to this one.
    const PrintPreference own {
        .area = PrintArea::bill, .size = ReceiptPrintSize::a4, .previewEnabled = false
    };
    test::runTask(store.setPreference(own));
    expectWatched(PrintArea::bill, own);

    // Clearing takes away the bill's own choice but leaves the older row, which then shows through
    // again.
    test::runTask(store.clearPreference(PrintArea::bill));
    expectWatched(PrintArea::bill, legacy);
}

TEST_F(ReceiptPrintPreferencesTest, StoredTextThatIsNotJsonReadsAsNone)
{
    put(QStringLiteral("print_preference_invoice"), QStringLiteral("{not json"));
    // The kitchen's id is the last part of the key, so this row is the override for `k1`.
    put(QStringLiteral("print_preference_kitchen_kot_k1"), QStringLiteral("nope"));
    expectWatched(PrintArea::invoice, std::nullopt);
    EXPECT_EQ(test::runTask(store.getKitchenOverride(QStringLiteral("k1"))), std::nullopt);
}

TEST_F(ReceiptPrintPreferencesTest, AKitchenOverrideWinsUntilItIsCleared)
{
    EXPECT_EQ(test::runTask(store.getKitchenPreference(QStringLiteral("k1"))), std::nullopt);
    const PrintPreference shared { .area = PrintArea::kitchenKot, .size = ReceiptPrintSize::mm80 };
    const PrintPreference own { .area = PrintArea::kitchenKot,
        .size = ReceiptPrintSize::mm58,
        .previewEnabled = false,
        .printerUrl = QStringLiteral("ipp://grill") };
    test::runTask(store.setPreference(shared));
    test::runTask(store.setKitchenPreference(QStringLiteral("k1"), own));
    EXPECT_EQ(test::runTask(store.getKitchenPreference(QStringLiteral("k1"))), own);
    // `k2` has no override and gets the shared preference. `shared` leaves its preview unset, but
    // storing writes a definite value, so the expected one is passed through JSON as well;
    // `shared` itself would not compare equal.
    EXPECT_EQ(test::runTask(store.getKitchenPreference(QStringLiteral("k2"))),
        PrintPreference::fromJson(PrintArea::kitchenKot, shared.toJson()));

    test::runTask(store.clearKitchenPreference(QStringLiteral("k1")));
    EXPECT_EQ(test::runTask(store.getKitchenPreference(QStringLiteral("k1"))),
        PrintPreference::fromJson(PrintArea::kitchenKot, shared.toJson()));
}

} // namespace
} // namespace dovrenta
