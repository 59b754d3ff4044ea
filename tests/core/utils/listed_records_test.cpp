#include "core/utils/listed_records.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

struct NamedRow {
    QString id;
    QString name;

    // Refuses a row whose "name" is not a text.
    static NamedRow fromJson(const Json& value)
    {
        const Json* name = json::find(value, "name");
        if (name != nullptr && !name->is_string()) {
            throw JsonTypeError(QStringLiteral("name must be a text"));
        }
        return { json::readText(value, "id"), json::readText(value, "name") };
    }
};

QStringList idsOf(const QList<NamedRow>& rows)
{
    QStringList ids;
    for (const NamedRow& row : rows) {
        ids.append(row.id);
    }
    return ids;
}

// Every element that is no object with an id, or that its reader refuses, is
// left out; the good ones keep their order.
TEST(ListedRecordsTest, OnlyObjectsWithAnIdThatTheirReaderTakesAreKept)
{
    const struct {
        const char* element;
        bool kept;
    } cases[] = {
        { R"({"id":"a1","name":"Anu"})", true },
        { R"({"id":42})", true },
        { R"({"id":" b2 "})", true },
        { "null", false },
        { R"("a1")", false },
        { "7", false },
        { R"(["a1"])", false },
        { "{}", false },
        { R"({"id":null})", false },
        { R"({"id":""})", false },
        { R"({"id":"  "})", false },
        { R"({"id":true})", false },
        { R"({"id":{"value":"a1"}})", false },
        { R"({"id":"c3","name":7})", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        const Json element = Json::parse(c.element);
        const Json list = Json::array({ Json { { "id", "first" } }, element, Json { { "id", "last" } } });
        QStringList expected { QStringLiteral("first"), QStringLiteral("last") };
        if (c.kept) {
            expected.insert(1, NamedRow::fromJson(element).id);
        }
        EXPECT_EQ(idsOf(readListedRecords<NamedRow>(list, "rows")), expected);
        EXPECT_EQ(idsOf(readListAnswer<NamedRow>(list, "rows")), expected);
    }
}

TEST(ListedRecordsTest, AnAnswerIsAListOrNull)
{
    EXPECT_TRUE(readListAnswer<NamedRow>(Json(nullptr), "rows").isEmpty());
    EXPECT_TRUE(readListedRecords<NamedRow>(Json::object(), "rows").isEmpty());
    for (const char* text : { "{}", R"({"data":[]})", R"("[]")", "3" }) {
        SCOPED_TRACE(text);
        try {
            readListAnswer<NamedRow>(Json::parse(text), "customer rows");
            ADD_FAILURE() << "read as a list";
        } catch (const FormatError& error) {
            EXPECT_EQ(error.message(), QStringLiteral("Customer rows must be a list."));
        }
    }
}

} // namespace
} // namespace dovrenta
