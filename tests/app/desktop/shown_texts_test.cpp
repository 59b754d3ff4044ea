// What every screen shows in a built-in language other than English, over
// the sample restaurant: no text of the application left in English, and no
// Latin-letter word but those of the sample's own records and a few names
// that every language writes so.
#include "core/utils/json.h"
#include "layout_check.h"
#include "screen_walk.h"
#include "shared/theme/app_theme.h"
#include "shown_texts.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>

namespace dovrenta {
namespace {

// Words that every language writes in Latin letters: the short names staff
// know things by, the names of the product, its maker and the services it
// names, and English as the language picker names it.
const QStringList latinInEveryLanguage { u"KOT"_qs, u"UPI"_qs, u"GST"_qs, u"QR"_qs, u"OTP"_qs, u"POS"_qs,
    u"URL"_qs, u"Dovrenta"_qs, u"Fenwarro"_qs, u"WhatsApp"_qs, u"OpenStreetMap"_qs, u"English"_qs };
// The map's attribution, which its licence asks for as it stands.
const QString mapAttribution = u"OpenStreetMap contributors"_qs;
// The name a new item's first portion is saved with: a stored value, which the
// kitchen tickets and receipts recognise as "no portion" in every language.
const QString defaultPortionName = u"Full"_qs;

// Codes, which are written in Latin letters in every language: links, UPI IDs
// (and the examples of one), keys as the keyboard names them, and the example
// of an invoice number's prefix.
const QRegularExpression codes(
    QStringLiteral("https?://\\S+|\\S+@\\S+|\\((?:(?:Ctrl|Alt|Shift)\\+)+\\w+\\)|^INV$"));

// The sheets the walk opens, by the screen and the control that opens each.
const std::pair<const char*, const char*> sheetOpeners[] = {
    { "login", "languageTrigger" },
    { "pos", "posSelectCustomer" },
    { "reports", "reportsDate" },
    { "settingsCategories", "routingAddCategory" },
    { "settingsKitchens", "kitchenAdd" },
    { "settingsRoles", "rolesField" },
};

Json textsFile(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return json::parse(file.readAll()).value_or(Json::object());
}

// The English texts of the application's keys that `language` writes otherwise.
QSet<QString> englishTextsOf(const QString& language)
{
    const Json english = textsFile(QStringLiteral(DOVRENTA_ENGLISH_TEXTS_FILE));
    const Json translated
        = textsFile(QStringLiteral(DOVRENTA_BUILTIN_TEXTS_DIR "/builtin_%1.json").arg(language));
    QSet<QString> texts;
    for (const auto& [table, keys] : english.items()) {
        for (const auto& [key, text] : keys.items()) {
            const Json* own = json::find(json::readObject(translated, table), key);
            if (text.is_string() && !(own != nullptr && *own == text)) {
                texts.insert(QString::fromStdString(text.get<std::string>()));
            }
        }
    }
    return texts;
}

// The names, numbers and codes of the sample's records: every text under a key that names one.
void collectRecordTexts(const Json& value, QStringList& texts, bool named = false)
{
    if (value.is_object()) {
        static const QRegularExpression nameKey(
            QStringLiteral("name|code|number|phone|floor|description|label|address|ingredients|notes|upi"));
        for (const auto& [key, item] : value.items()) {
            collectRecordTexts(item, texts, named || nameKey.match(QString::fromStdString(key)).hasMatch());
        }
    } else if (value.is_array()) {
        for (const Json& item : value) {
            collectRecordTexts(item, texts, named);
        }
    } else if (named && value.is_string() && !value.get<std::string>().empty()) {
        texts.append(QString::fromStdString(value.get<std::string>()));
    }
}

Json helpDocsSeed()
{
    QFile file(QStringLiteral(":/sandbox/seed/help_docs.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return json::parse(file.readAll()).value_or(Json::object());
}

class ShownTextsTest : public ScreenWalkTest {
protected:
    void SetUp() override
    {
        const Json location { { "id", location_.toStdString() }, { "customer_id", customer_.toStdString() },
            { "label", "Kakkanad" }, { "address", "Infopark Phase 1, Kakkanad, Kochi" },
            { "latitude", 10.0159 }, { "longitude", 76.3419 }, { "is_default", true },
            { "google_maps_link", nullptr } };
        const Json customer { { "id", customer_.toStdString() }, { "name", "Suresh Babu" },
            { "mobile_number", "9847012345" }, { "is_active", true },
            { "locations", Json::array({ location }) } };
        sandbox::TenantRecords& stored
            = session.sandbox.service().records().of(session.sandbox.service().store().tenants().front());
        stored.customers.push_back(customer);
        stored.customerLocations.push_back(location);

        QStringList records;
        collectRecordTexts(test::sampleRestaurantSeed(), records);
        // The help articles that the sandbox publishes (in English where it has
        // none in the language), each shown whole.
        QStringList articles;
        collectRecordTexts(helpDocsSeed(), articles, true);
        helpTexts_ = QSet<QString>(articles.cbegin(), articles.cend());
        collectRecordTexts(customer, records);
        records.append(test::shellUser(AppRole::admin).name);
        for (const AppLanguage& language : builtInAppLanguages()) {
            records.append(language.name);
        }
        // Longest first, so that a name is taken out whole before a shorter one inside it.
        std::sort(records.begin(), records.end(),
            [](const QString& a, const QString& b) { return a.size() > b.size(); });
        QStringList alternatives;
        for (const QString& record : records) {
            alternatives.append(QRegularExpression::escape(record));
        }
        records_.setPattern(u"(?<![A-Za-z0-9])(?:"_qs + alternatives.join(u'|') + u")(?![A-Za-z0-9])"_qs);
    }

    // What `widget` shows once it stands still.
    static QStringList settledTexts(const QWidget* widget)
    {
        QStringList shown = test::shownTextsOf(widget);
        for (int wait = 0; wait < 20; ++wait) {
            QTest::qWait(100);
            QStringList now = test::shownTextsOf(widget);
            if (now == shown) {
                break;
            }
            shown = std::move(now);
        }
        return shown;
    }

    // What the screen of `step` shows, and then what each sheet that its
    // controls named in `sheetOpeners` open shows.
    QStringList shownTexts(const ScreenStep& step)
    {
        auto screen = show(step.build(), QSize(1280, 800));
        QStringList shown = settledTexts(screen.get());
        for (const auto& [stepName, control] : sheetOpeners) {
            if (QString::fromLatin1(step.name) != QLatin1String(stepName)) {
                continue;
            }
            auto* opener = screen->findChild<QWidget*>(QString::fromLatin1(control));
            EXPECT_NE(opener, nullptr) << control;
            if (opener == nullptr) {
                continue;
            }
            test::scrollIntoView(opener);
            QTest::mouseClick(opener, Qt::LeftButton, {}, opener->rect().center());
            EXPECT_TRUE(waitUntil([this] { return dialogs->openSheet() != nullptr; })) << control;
            if (QWidget* sheet = dialogs->openSheet()) {
                sheet->resize(1280, 600);
                sheet->show();
                shown += settledTexts(sheet);
                dialogs->dismissSheet();
            }
        }
        return shown;
    }

    // The texts that are one of the application's English texts, or that hold
    // a Latin-letter word outside the sample's records and the common few.
    QStringList untranslated(const QStringList& shown, const QString& language) const
    {
        static const QRegularExpression latinWord(QStringLiteral("[A-Za-z]+"));
        const QSet<QString> english = englishTextsOf(language);
        const QLocale locale(language);
        const QStringList allowed = latinInEveryLanguage
            + QStringList { locale.amText(), locale.pmText(), locale.amText().toUpper(),
                  locale.pmText().toUpper() };
        QStringList found;
        for (const QString& text : shown) {
            if (text == mapAttribution || text == defaultPortionName || helpTexts_.contains(text)) {
                continue;
            }
            QString rest = text;
            rest.replace(codes, QStringLiteral(" "));
            rest.replace(records_, QStringLiteral(" "));
            bool latin = false;
            for (const auto& match : latinWord.globalMatch(rest)) {
                latin = latin || !allowed.contains(match.captured());
            }
            if (english.contains(text) || latin) {
                found.append(text);
            }
        }
        found.removeDuplicates();
        return found;
    }

    const QString customer_ = u"0b7c3f2e-6a1d-4c59-9e8f-2d4b6a8c1e30"_qs;
    const QString location_ = u"5d2e8a41-7c3b-4f96-a1e0-9b8c7d6e5f42"_qs;
    QRegularExpression records_; // any text of the sample's records, as a whole word
    QSet<QString> helpTexts_;
};

TEST_F(ShownTextsTest, EveryScreenShowsItsTextsInTheSelectedLanguage)
{
    AppTheme(ThemeBrightness::light).apply(*qApp);
    std::vector<ScreenStep> walk = entrySteps();
    for (ScreenStep& step : routeSteps(customer_, location_)) {
        // The delivery route pulls the orders as it opens, which the walk's
        // sync state, that pulls nothing, cannot serve.
        if (step.name != RouteNames::deliveryRoute) {
            walk.push_back(std::move(step));
        }
    }
    for (const char* language : { "bn", "hi", "ml", "ta" }) {
        for (const ScreenStep& step : walk) {
            SCOPED_TRACE(std::string(step.name) + " " + language);
            step.prepare();
            shell.setTexts(AppTranslations(QString::fromLatin1(language)));
            EXPECT_EQ(untranslated(shownTexts(step), QString::fromLatin1(language)), QStringList());
        }
    }
}

} // namespace
} // namespace dovrenta
