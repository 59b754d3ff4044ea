#include "core/utils/iso_date_time.h"
#include "core/utils/json.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

const Json sample = Json::parse(R"({
    "text": "Asha", "number": 42, "fraction": 2.75, "big": 1e300, "negative": -7.9,
    "huge_unsigned": 18446744073709551615, "numeric_text": " 17 ", "decimal_text": "12.5",
    "word": "abc", "nan_text": "NaN", "yes": true, "no": false, "one": 1, "zero": 0, "two": 2,
    "true_text": "TRUE", "null": null, "list": [1, "a", null], "object": {"a": 1}
})");

TEST(JsonReadersTest, TextFormsOfEveryKindOfValue)
{
    EXPECT_EQ(json::readText(sample, "text"), u"Asha");
    EXPECT_EQ(json::readText(sample, "number"), u"42");
    EXPECT_EQ(json::readText(sample, "fraction"), u"2.75");
    EXPECT_EQ(json::readText(sample, "yes"), u"true");
    EXPECT_EQ(json::readText(sample, "list"), u"[1,\"a\",null]");
    EXPECT_EQ(json::readText(sample, "object"), u"{\"a\":1}");
    EXPECT_EQ(json::readText(sample, "null", QStringLiteral("-")), u"-");
    EXPECT_EQ(json::readText(sample, "missing"), QString());
    EXPECT_EQ(json::textForm(Json(nullptr)), u"null");
    // A receiver that is not an object reads as empty, never throws.
    EXPECT_EQ(json::readText(Json::array({ 1 }), "text", QStringLiteral("x")), u"x");
    EXPECT_EQ(json::find(Json("text"), "text"), nullptr);
}

TEST(JsonReadersTest, NumbersAreFiniteAndFitWhenRead)
{
    const struct {
        const char* key;
        qint64 integer;
        double decimal;
    } cases[] = {
        { "number", 42, 42 },
        { "fraction", 2, 2.75 },
        { "negative", -7, -7.9 },
        { "big", -1, 1e300 },
        { "huge_unsigned", -1, 18446744073709551615.0 },
        { "numeric_text", 17, 17 },
        { "decimal_text", -1, 12.5 },
        { "word", -1, -1 },
        { "nan_text", -1, -1 },
        { "yes", -1, -1 },
        { "null", -1, -1 },
        { "list", -1, -1 },
        { "missing", -1, -1 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(json::readInt(sample, c.key, -1), c.integer) << c.key;
        EXPECT_EQ(json::readDouble(sample, c.key, -1), c.decimal) << c.key;
    }
}

TEST(JsonReadersTest, BooleansListsAndObjects)
{
    const struct {
        const char* key;
        int expected; // -1: the fallback
    } cases[] = {
        { "yes", 1 },
        { "no", 0 },
        { "one", 1 },
        { "zero", 0 },
        { "two", -1 },
        { "true_text", 1 },
        { "word", -1 },
        { "null", -1 },
        { "missing", -1 },
    };
    for (const auto& c : cases) {
        const bool expectedWithTrueFallback = c.expected == -1 ? true : c.expected == 1;
        const bool expectedWithFalseFallback = c.expected == -1 ? false : c.expected == 1;
        EXPECT_EQ(json::readBool(sample, c.key, true), expectedWithTrueFallback) << c.key;
        EXPECT_EQ(json::readBool(sample, c.key, false), expectedWithFalseFallback) << c.key;
    }
    EXPECT_TRUE(json::isTrue(json::find(sample, "yes")));
    EXPECT_FALSE(json::isTrue(json::find(sample, "one")));
    EXPECT_FALSE(json::isTrue(nullptr));

    EXPECT_EQ(json::readList(sample, "list").size(), 3u);
    EXPECT_TRUE(json::readList(sample, "object").is_array());
    EXPECT_TRUE(json::readList(sample, "object").empty());
    EXPECT_EQ(json::readObject(sample, "object").size(), 1u);
    EXPECT_TRUE(json::readObject(sample, "list").is_object());
    EXPECT_TRUE(json::readObject(sample, "list").empty());
}

TEST(JsonReadersTest, OptionalReadersTakeNullForAbsent)
{
    const Json record = Json::parse(R"({
        "name": " Asha ", "blank": "  ", "nothing": null, "count": "12", "amount": 2.5,
        "word": "abc", "at": "2026-01-15T10:00:00Z", "bad_at": "soon"
    })");
    const struct {
        const char* key;
        std::optional<QString> text;
        std::optional<QString> trimmed;
        std::optional<qint64> integer;
        std::optional<double> decimal;
    } cases[] = {
        { "name", QStringLiteral(" Asha "), QStringLiteral("Asha"), std::nullopt, std::nullopt },
        { "blank", QStringLiteral("  "), std::nullopt, std::nullopt, std::nullopt },
        { "nothing", std::nullopt, std::nullopt, std::nullopt, std::nullopt },
        { "missing", std::nullopt, std::nullopt, std::nullopt, std::nullopt },
        { "count", QStringLiteral("12"), QStringLiteral("12"), 12, 12 },
        { "amount", QStringLiteral("2.5"), QStringLiteral("2.5"), 2, 2.5 },
        { "word", QStringLiteral("abc"), QStringLiteral("abc"), std::nullopt, std::nullopt },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(json::present(record, c.key) != nullptr, c.text.has_value()) << c.key;
        EXPECT_EQ(json::readOptionalText(record, c.key), c.text) << c.key;
        EXPECT_EQ(json::readTrimmedText(record, c.key), c.trimmed) << c.key;
        EXPECT_EQ(json::readOptionalInt(record, c.key), c.integer) << c.key;
        EXPECT_EQ(json::readOptionalDouble(record, c.key), c.decimal) << c.key;
    }
    EXPECT_EQ(json::readDateTime(record, "at"), QDateTime(QDate(2026, 1, 15), QTime(10, 0), Qt::UTC));
    EXPECT_EQ(json::readDateTime(record, "bad_at"), std::nullopt);
    EXPECT_EQ(json::readDateTime(record, "nothing"), std::nullopt);

    EXPECT_EQ(
        json::firstPresent(record, { "nothing", "missing", "word", "name" }), json::find(record, "word"));
    EXPECT_EQ(json::firstPresent(record, { "nothing", "missing" }), nullptr);
    EXPECT_EQ(json::readFirstText(record, { "nothing", "count" }), QStringLiteral("12"));
    EXPECT_EQ(json::readOptionalText(Json::array({ 1 }), "name"), std::nullopt);
}

TEST(JsonReadersTest, ParseAndDumpNeverThrow)
{
    EXPECT_EQ(json::parse(QByteArrayLiteral("{\"a\": [1, 2]}")), Json::parse(R"({"a":[1,2]})"));
    EXPECT_EQ(json::parse(QByteArrayLiteral("{\"a\": ")), std::nullopt);
    EXPECT_EQ(json::parse(QByteArray()), std::nullopt);
    EXPECT_EQ(json::parse(QByteArrayLiteral("\"\xff\"")), std::nullopt);
    // A string holding broken UTF-8 (built in code) is written with a replacement.
    const Json broken = std::string("a\xff"
                                    "b");
    EXPECT_EQ(json::dump(broken),
        "\"a\xEF\xBF\xBD"
        "b\"");
    EXPECT_EQ(json::textForm(Json::array({ broken })),
        QString::fromUtf8("[\"a\xEF\xBF\xBD"
                          "b\"]"));
    EXPECT_EQ(json::textList({ QStringLiteral("a"), QStringLiteral("b") }), Json::parse(R"(["a","b"])"));
    EXPECT_EQ(json::optionalText(std::nullopt), Json(nullptr));
}

// `levels` lists (or objects under "a") nested around `core`.
QByteArray nested(int levels, bool objects = false, const QByteArray& core = {})
{
    const QByteArray open = objects ? QByteArrayLiteral("{\"a\":") : QByteArrayLiteral("[");
    const QByteArray close = objects ? QByteArrayLiteral("}") : QByteArrayLiteral("]");
    return open.repeated(levels) + (objects && core.isEmpty() ? QByteArrayLiteral("1") : core)
        + close.repeated(levels);
}

TEST(JsonReadersTest, ParseRefusesNestingDeeperThanTheLimit)
{
    const QByteArray brackets = QByteArray("[{").repeated(200);
    struct Case {
        const char* what;
        QByteArray text;
        bool accepted;
    };
    const Case cases[] = {
        { "lists at the limit", nested(json::maxDepth), true },
        { "lists one deeper", nested(json::maxDepth + 1), false },
        { "objects at the limit", nested(json::maxDepth, true), true },
        { "objects one deeper", nested(json::maxDepth + 1, true), false },
        { "a hundred thousand levels", nested(100000), false },
        { "an unfinished deep text", QByteArray("[").repeated(100000), false },
        { "brackets in a string", nested(json::maxDepth, false, '"' + brackets + '"'), true },
        { "brackets after an escaped quote", nested(json::maxDepth, false, "\"\\\"" + brackets + '"'), true },
        { "brackets after an escaped backslash", nested(json::maxDepth - 1, false, "\"\\\\\",[[]]"), false },
        { "siblings do not add up", "[" + QByteArray("[[]],").repeated(100) + "[]]", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(json::parse(c.text).has_value(), c.accepted);
    }
}

TEST(IsoDateTimeTest, ZonesGiveUtcMomentsAndNoZoneGivesLocalTime)
{
    const QDateTime tenUtc(QDate(2026, 1, 15), QTime(10, 0), Qt::UTC);
    const struct {
        const char* text;
        QDateTime expected;
    } cases[] = {
        { "2026-01-15T10:00:00Z", tenUtc },
        { "2026-01-15T10:00:00.000000Z", tenUtc },
        { "2026-01-15T15:30:00+05:30", tenUtc },
        { " 2026-01-15T15:30:00.250+0530 ", tenUtc.addMSecs(250) },
        { "2026-01-15T10:00:00", QDateTime(QDate(2026, 1, 15), QTime(10, 0), Qt::LocalTime) },
        { "2026-01-15", QDateTime(QDate(2026, 1, 15), QTime(0, 0), Qt::LocalTime) },
    };
    for (const auto& c : cases) {
        const auto parsed = parseIsoDateTime(QString::fromUtf8(c.text));
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(*parsed, c.expected) << c.text;
        EXPECT_EQ(parsed->timeSpec(), c.expected.timeSpec()) << c.text;
    }
    for (const char* text : { "", "tomorrow", "2026-13-01T00:00:00Z", "15/01/2026" }) {
        EXPECT_EQ(parseIsoDateTime(QString::fromUtf8(text)), std::nullopt) << text;
    }
    // Every form, read directly or by Qt's parser, gives Qt's own moment.
    for (const char* text : { "2024-02-29T23:59:59.999Z", "1970-01-01T00:00:00Z",
             "1969-12-31T23:59:59.5-00:30", "2026-01-15T10:00:00.12Z", "2026-01-15T10:00:00.123456789Z",
             "2026-01-15T10:00:00.000100Z", "2026-01-15T10:00:00.9996Z", "2026-01-15T10:00:00+14:00",
             "2026-01-15T10:00:00+15:00", "0001-01-01T00:00:00Z", "2026-01-15T24:00:00Z",
             "2026-01-15 10:00:00Z", "2026-02-29T10:00:00Z", "2026-01-15T10:00:60Z", "2026-01-15T10:00:00.Z",
             "2026-01-15T10:00:00,5Z", "2026-01-15T10:00:00+05:3x", "2026-01-15T10:00:00Zulu" }) {
        const QDateTime reference = QDateTime::fromString(QString::fromUtf8(text), Qt::ISODateWithMs);
        const std::optional<QDateTime> parsed = parseIsoDateTime(QString::fromUtf8(text));
        ASSERT_EQ(parsed.has_value(), reference.isValid()) << text;
        if (parsed) {
            EXPECT_EQ(*parsed, reference) << text;
            EXPECT_EQ(parsed->timeSpec(), Qt::UTC) << text;
        }
    }
    EXPECT_EQ(toIsoString(tenUtc), u"2026-01-15T10:00:00.000Z");
    EXPECT_EQ(
        toIsoString(QDateTime(QDate(2026, 1, 15), QTime(10, 0), Qt::LocalTime)), u"2026-01-15T10:00:00.000");
}

} // namespace
} // namespace dovrenta
