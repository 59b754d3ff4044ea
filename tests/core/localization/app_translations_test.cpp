#include "core/api/api_messages.h"
#include "core/localization/api_message_texts.h"
#include "core/localization/app_translations.h"
#include "core/localization/built_in_texts.h"
#include "core/localization/translation_key.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace dovrenta {
namespace {

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// A folder of built-in text files written by the test.
class BuiltInTextFiles {
public:
    void write(const char* language, const QByteArray& content)
    {
        QFile file(dir_.filePath(QStringLiteral("builtin_%1.json").arg(QLatin1String(language))));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    BuiltInTexts load() const { return BuiltInTexts::load(dir_.path()); }

private:
    QTemporaryDir dir_;
};

TEST(AppTranslationsTest, LookupOrderFromPackToBuiltInTextsToFallback)
{
    BuiltInTextFiles files;
    files.write("ml", R"({"login_and_language": {"auth.login.continue": "തുടരുക", "common.save": "login table"},
                         "ui": {"common.save": "സേവ്", "common.close": "   ", "common.back": "ബാക്ക്"}})");
    files.write("ta", R"({"login_and_language": {}, "ui": {"common.save": "சேமி"}})");
    const BuiltInTexts builtIn = files.load();

    const AppTranslations pack(QStringLiteral("ml-IN"),
        { { QStringLiteral("common.back"), QStringLiteral(" ") },
            { QStringLiteral("common.add"), text(" ചേർക്കുക ") } });
    const struct {
        const AppTranslations set;
        const char* key;
        const char* fallback;
        const char* expected;
    } cases[] = {
        // The pack wins and its text is returned untrimmed.
        { pack, "common.add", "Add", " ചേർക്കുക " },
        // A blank pack text falls through to the built-in text of the language part.
        { pack, "common.back", "Back", "ബാക്ക്" },
        // The sign-in table comes before the screen table.
        { pack, "common.save", "Save", "login table" },
        { pack, "auth.login.continue", "Continue", "തുടരുക" },
        // A blank built-in text falls through to the fallback.
        { pack, "common.close", "Close", "Close" },
        { pack, "missing.key", "", "" },
        { AppTranslations(QStringLiteral("ta_IN")), "common.save", "Save", "சேமி" },
        { AppTranslations(QStringLiteral("ta")), "common.save", "Save", "சேமி" },
        { AppTranslations(QStringLiteral("en")), "common.save", "Save", "Save" },
        { AppTranslations(QStringLiteral("fr")), "common.save", "Save", "Save" },
        { AppTranslations(QStringLiteral("hi")), "common.save", "Save", "Save" },
        { AppTranslations(
              QStringLiteral("en"), { { QStringLiteral("common.save"), QStringLiteral("Store") } }),
            "common.save", "Save", "Store" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.set.t(text(c.key), text(c.fallback), builtIn), text(c.expected))
            << c.set.localeCode().toStdString() << " " << c.key;
    }
}

TEST(AppTranslationsTest, ShippedTextsAnswerRegionCodesAndKeepPlaceholders)
{
    const AppTranslations bengali(QStringLiteral("bn-IN"));
    EXPECT_EQ(bengali.t(QStringLiteral("common.save"), QStringLiteral("Save")), text("সেভ"));
    EXPECT_EQ(
        AppTranslations(QStringLiteral("ml")).t(QStringLiteral("pos.send_kot"), QStringLiteral("Send KOT")),
        text("KOT അയയ്ക്കുക"));
    EXPECT_EQ(AppTranslations(QStringLiteral("hi"))
                  .t(QStringLiteral("language.choose"), QStringLiteral("Choose language")),
        text("भाषा चुनें"));

    const QString english = AppTranslations(QStringLiteral("en"))
                                .t(QStringLiteral("kitchen.items.prepared_count"),
                                    QStringLiteral("{done}/{total} items checked"));
    EXPECT_EQ(QString(english)
                  .replace(QStringLiteral("{done}"), QStringLiteral("2"))
                  .replace(QStringLiteral("{total}"), QStringLiteral("5")),
        u"2/5 items checked");
    const QString tamil = AppTranslations(QStringLiteral("ta-IN"))
                              .t(QStringLiteral("kitchen.items.prepared_count"),
                                  QStringLiteral("{done}/{total} items checked"));
    EXPECT_TRUE(tamil.contains(u"{done}") && tamil.contains(u"{total}")) << tamil.toStdString();
    EXPECT_NE(tamil, QStringLiteral("{done}/{total} items checked"));
}

TEST(AppTranslationsTest, MissingOrBrokenFilesGiveEmptyTables)
{
    BuiltInTextFiles files;
    files.write("ml", "{\"login_and_language\": {\"a\": ");
    files.write("hi", R"(["not", "an", "object"])");
    files.write("ta", R"({"login_and_language": [], "ui": {"a": 5, "b": null, "c": "சரி"}})");
    const BuiltInTexts builtIn = files.load();
    for (const char* code : { "ml", "hi", "bn" }) {
        EXPECT_EQ(
            AppTranslations(QString::fromLatin1(code)).t(QStringLiteral("a"), QStringLiteral("A"), builtIn),
            u"A");
    }
    const AppTranslations tamil(QStringLiteral("ta"));
    EXPECT_EQ(tamil.t(QStringLiteral("a"), QStringLiteral("A"), builtIn), u"A");
    EXPECT_EQ(tamil.t(QStringLiteral("b"), QStringLiteral("B"), builtIn), u"B");
    EXPECT_EQ(tamil.t(QStringLiteral("c"), QStringLiteral("C"), builtIn), text("சரி"));
    EXPECT_EQ(
        tamil.t(QStringLiteral("c"), QStringLiteral("C"), BuiltInTexts::load(QStringLiteral("/nonexistent"))),
        u"C");
}

TEST(AppTranslationsTest, TheSetOfTheSelectedLanguageIsNeverAnotherLanguagesPack)
{
    const AppTranslations malayalam(QStringLiteral("ml"), { { QStringLiteral("k"), QStringLiteral("v") } });
    EXPECT_EQ(AppTranslations::forSelection(QStringLiteral("ml"), malayalam), malayalam);
    EXPECT_EQ(AppTranslations::forSelection(QStringLiteral("hi"), malayalam),
        AppTranslations(QStringLiteral("hi")));
    EXPECT_EQ(AppTranslations::forSelection(QStringLiteral("ml-IN"), malayalam),
        AppTranslations(QStringLiteral("ml-IN")));
    EXPECT_EQ(AppTranslations::forSelection(std::nullopt, malayalam), AppTranslations(QStringLiteral("en")));
    EXPECT_EQ(AppTranslations::forSelection(QStringLiteral("ta"), std::nullopt),
        AppTranslations(QStringLiteral("ta")));

    EXPECT_EQ(AppTranslations::languagePart(QStringLiteral("bn-IN")), u"bn");
    EXPECT_EQ(AppTranslations::languagePart(QStringLiteral("zh_Hant_TW")), u"zh");
    EXPECT_EQ(AppTranslations::languagePart(QStringLiteral("ml")), u"ml");
}

TEST(TranslationKeyTest, KeysDerivedFromLabels)
{
    const struct {
        const char* prefix;
        const char* label;
        const char* key; // nullptr: no key
    } cases[] = {
        { "section", "Today's delivery overview", "section.today.s.delivery.overview" },
        { "section", "Quick Actions", "section.quick.actions" },
        { "page", "POS Billing", "page.pos.billing" },
        { "stat", "Today sales", "stat.today.sales" },
        { "stat", "Cash & Card", "stat.cash.and.card" },
        { "page", "Café", "page.caf" },
        { "section", "(New) order!", "section.new.order" },
        { "nav", "  Out-for-delivery  ", "nav.out.for.delivery" },
        { "role", "മെനു Menu 2", "role.menu.2" },
        { "page", "--", nullptr },
        { "page", "", nullptr },
        { "page", "ഭാഷ", nullptr },
    };
    for (const auto& c : cases) {
        const QString prefix = text(c.prefix);
        const auto key = maybeTranslationKeyFromLabel(prefix, text(c.label));
        if (c.key != nullptr) {
            EXPECT_EQ(key, text(c.key)) << c.label;
            EXPECT_EQ(translationKeyFromLabel(prefix, text(c.label)), text(c.key)) << c.label;
        } else {
            EXPECT_EQ(key, std::nullopt) << c.label;
            EXPECT_EQ(translationKeyFromLabel(prefix, text(c.label)), prefix) << c.label;
        }
    }
}

TEST(AppTranslationsTest, KnownFailureMessagesAreShownInTheSelectedLanguage)
{
    struct Row {
        const char* language;
        QString message;
        const char* shown;
    };
    const QString unknown = QStringLiteral("Table 4 is already billed.");
    const std::vector<Row> rows {
        { "hi", api_messages::couldNotConnect(), "कनेक्ट नहीं हो सका। अपना इंटरनेट कनेक्शन जाँचें और फिर से कोशिश करें।" },
        { "hi", QStringLiteral("Your session has ended. Please sign in again."),
            "आपका सेशन खत्म हो गया है। कृपया फिर से साइन इन करें।" },
        { "ta", api_messages::noPermission(), "இந்தச் செயலைச் செய்ய உங்களுக்கு அனுமதி இல்லை." },
        { "en", api_messages::couldNotConnect(),
            "Could not connect. Check your internet connection and try again." },
        { "hi", unknown, "Table 4 is already billed." },
        // The sync controller's own messages, with the count in its form for one or more.
        { "hi", api_messages::queuedWritesMustSync(3), "सर्वर से डेटा लाने से पहले कतार के 3 बदलाव सिंक होने चाहिए।" },
        { "ta", api_messages::queuedWritesMustSync(1),
            "சர்வர் தரவைப் பெறும் முன் வரிசையில் உள்ள 1 மாற்றம் ஒத்திசைக்கப்பட வேண்டும்." },
        { "en", api_messages::queuedWritesMustSync(1),
            "1 queued change must sync before pulling server data." },
        { "en", api_messages::queuedWritesMustSync(12),
            "12 queued changes must sync before pulling server data." },
        { "hi", api_messages::refreshFailed(), "यह डेटा रीफ़्रेश नहीं हो सका। कृपया बाद में फिर से कोशिश करें।" },
        // The keyring's refusal: its lead translated, the keyring's own detail as the keyring words it.
        { "ta", api_messages::keyringUnavailable() + u" No such interface 'org.freedesktop.Secret'"_qs,
            "அனுமதிச் சான்றுகளைச் சேமிக்க முடியாது: டெஸ்க்டாப் கீரிங் கிடைக்கவில்லை. No such "
            "interface 'org.freedesktop.Secret'" },
        { "bn", api_messages::keyringUnavailable(),
            "ক্রেডেনশিয়াল সংরক্ষণ করা যাচ্ছে না: ডেস্কটপ কীরিং উপলব্ধ নেই।" },
        { "en", api_messages::keyringUnavailable() + u" Locked."_qs,
            "Credentials cannot be stored: the desktop keyring (Secret Service) is not available. Locked." },
    };
    for (const Row& row : rows) {
        EXPECT_EQ(translatedApiMessage(AppTranslations(QString::fromLatin1(row.language)), row.message)
                      .toStdString(),
            row.shown)
            << row.language << " " << row.message.toStdString();
    }
}

TEST(AppTranslationsTest, ACountTakesItsFormForOneOrForMoreInEveryLanguage)
{
    const AppTranslations pack(
        QStringLiteral("ml"), { { QStringLiteral("orders.count_one"), text("{count} ഓർഡർ (pack)") } });
    const struct {
        AppTranslations texts;
        const char* key;
        qint64 count;
        const char* one;
        const char* other;
        const char* shown;
    } cases[] = {
        { AppTranslations(QStringLiteral("en")), "kitchen.kot_count", 1, "{count} KOT", "{count} KOTs",
            "1 KOT" },
        { AppTranslations(QStringLiteral("en")), "kitchen.kot_count", 2, "{count} KOT", "{count} KOTs",
            "2 KOTs" },
        { AppTranslations(QStringLiteral("en")), "customers.count", 0, "{count} customer",
            "{count} customers", "0 customers" },
        { AppTranslations(QStringLiteral("bn")), "kitchen.kot_count", 1, "{count} KOT", "{count} KOTs",
            "1টি KOT" },
        { AppTranslations(QStringLiteral("ta")), "customers.count", 1, "{count} customer",
            "{count} customers", "1 வாடிக்கையாளர்" },
        { AppTranslations(QStringLiteral("ta")), "customers.count", 5, "{count} customer",
            "{count} customers", "5 வாடிக்கையாளர்கள்" },
        { AppTranslations(QStringLiteral("hi")), "sync.pending.message", 1,
            "{count} change waiting to be saved.", "{count} changes waiting to be saved.",
            "1 बदलाव सेव होने का इंतज़ार कर रहा है।" },
        { AppTranslations(QStringLiteral("hi")), "sync.pending.message", 4,
            "{count} change waiting to be saved.", "{count} changes waiting to be saved.",
            "4 बदलाव सेव होने का इंतज़ार कर रहे हैं।" },
        // A pack's form for one comes first.
        { pack, "orders.count", 1, "{count} order", "{count} orders", "1 ഓർഡർ (pack)" },
        { pack, "orders.count", 3, "{count} order", "{count} orders", "3 ഓർഡറുകൾ" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.texts.plural(c.key, c.count, c.one, c.other).toStdString(), c.shown)
            << c.texts.localeCode().toStdString() << " " << c.key << " " << c.count;
    }
}

} // namespace
} // namespace dovrenta
