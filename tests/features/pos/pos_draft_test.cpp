#include "features/pos/data/pos_draft.h"
#include "json_values.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

using test::parsed;

TEST(PosDraftTest, ServiceDraftsReadWithTheirFallbacks)
{
    const PosDraft bare = PosDraft::fromJson(parsed(R"({"order_type":"Delivery"})"));
    EXPECT_EQ(bare.id.size(), 36);
    EXPECT_EQ(bare.label, u"POS draft");
    EXPECT_EQ(bare.orderType, PosOrderType::eatIn);
    EXPECT_EQ(bare.diningTableSeatCount, 0);
    EXPECT_EQ(bare.syncStatus, u"synced");
    EXPECT_TRUE(bare.lastSyncedAt.has_value());

    const struct {
        const char* name;
        const char* json;
        qsizetype items;
        QStringList editors;
    } cases[] = {
        { "items as JSON text", R"({"items":"[{\"name\":\"Tea\"}]"})", 1, {} },
        { "items as text that is not JSON", R"({"items":"[{"})", 0, {} },
        { "items as an object", R"({"items":{"name":"Tea"}})", 0, {} },
        { "editors trimmed, blanks and repeats dropped", R"({"editor_names":[" Anu ","","Anu","Ravi"]})", 0,
            { QStringLiteral("Anu"), QStringLiteral("Ravi") } },
        { "editors as JSON text", R"({"editor_names":"[\"Ravi\"]"})", 0, { QStringLiteral("Ravi") } },
    };
    for (const auto& c : cases) {
        const PosDraft draft = PosDraft::fromJson(parsed(c.json));
        EXPECT_EQ(draft.items.size(), c.items) << c.name;
        EXPECT_EQ(draft.editorNames, c.editors) << c.name;
    }
}

// A blank id or label is read as an absent one: two drafts sent with an empty
// id are two drafts, not one row written over by the other.
TEST(PosDraftTest, ABlankIdOrLabelGetsTheFallbackOfAnAbsentOne)
{
    const struct {
        const char* json;
        bool newId;
        const char* label;
    } cases[] = {
        { R"({"id":"","label":""})", true, "POS draft" },
        { R"({"id":"  ","label":" \t "})", true, "POS draft" },
        { R"({"id":null,"label":null})", true, "POS draft" },
        { R"({"id":" d-1 ","label":" Table 4 "})", false, " Table 4 " },
        { R"({"id":7,"label":"Corner"})", false, "Corner" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const PosDraft first = PosDraft::fromJson(parsed(c.json));
        const PosDraft second = PosDraft::fromJson(parsed(c.json));
        EXPECT_EQ(first.label, QString::fromUtf8(c.label));
        EXPECT_EQ(first.id.size() == 36 && first.id != second.id, c.newId) << first.id.toStdString();
        EXPECT_FALSE(first.id.trimmed().isEmpty());
    }
}

TEST(PosDraftTest, DraftLinesReadTheirOwnRules)
{
    const struct {
        const char* name;
        const char* line;
        PosCartItem expected;
    } cases[] = {
        { "only a name", R"({"name":"Tea"})", { .name = QStringLiteral("Tea") } },
        { "price as text, quantity 2.5 as text", R"({"unit_price":"12.5","quantity":"2.5"})",
            { .unitPrice = 12.5, .quantity = 1 } },
        { "seats above 0 only, order and repeats kept", R"({"seat_numbers":[2,"3",0,-1,2],"seat_number":5})",
            { .seatNumbers = { 2, 3, 2 } } },
        { "notes shown only for true", R"({"local_id":"l1","notes":" hot ","show_notes":"true"})",
            { .localId = QStringLiteral("l1"), .notes = QStringLiteral(" hot ") } },
        { "service keys are not read back", R"({"id":"s1","status":"prepared","kitchen_id":"k1"})", {} },
    };
    for (const auto& c : cases) {
        const Json draft { { "items", Json::array({ parsed(c.line) }) } };
        EXPECT_EQ(PosDraft::fromJson(draft).items.value(0), c.expected) << c.name;
    }
}

TEST(PosDraftTest, IdsTotalsAndContextLabels)
{
    static const QRegularExpression uuid(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    for (int round = 0; round < 50; ++round) {
        const QString id = createPosDraftId();
        EXPECT_TRUE(uuid.match(id).hasMatch()) << id.toStdString();
    }
    const PosDraft halves { .items
        = { PosCartItem { .unitPrice = 100, .quantity = 2, .divisionCount = 2 } } };
    EXPECT_EQ(halves.total(), 200);

    const struct {
        PosOrderType type;
        std::optional<QString> customer;
        std::optional<QString> table;
        const char* expected;
    } cases[] = {
        { PosOrderType::takeaway, QStringLiteral(" Anu "), std::nullopt, "Anu" },
        { PosOrderType::delivery, QStringLiteral("Anu"), std::nullopt, "Anu - MG Road" },
        { PosOrderType::eatIn, std::nullopt, QStringLiteral("T4"), "T4" },
        { PosOrderType::takeaway, QStringLiteral("  "), std::nullopt, "Corner order" },
    };
    for (const auto& c : cases) {
        const PosDraft draft { .label = QStringLiteral("Corner order"),
            .orderType = c.type,
            .customerName = c.customer,
            .deliveryAddress = QStringLiteral("MG Road"),
            .diningTableName = c.table };
        EXPECT_EQ(draft.contextLabel(), QString::fromUtf8(c.expected));
    }
}

TEST(PosDraftTest, LocalRowsHoldTheDraftWhole)
{
    const QDateTime moment = QDateTime::fromSecsSinceEpoch(1768459800);
    const PosDraft draft { .id = QStringLiteral("d-1"),
        .label = QStringLiteral("Table 4"),
        .orderType = PosOrderType::delivery,
        .diningTableSeatCount = 4,
        .items = { PosCartItem { .localId = QStringLiteral("l1"),
            .name = QStringLiteral("Tea"),
            .unitPrice = 20,
            .seatNumbers = { 1 },
            .showNotes = true } },
        .editorNames = { QStringLiteral("Anu") },
        .syncStatus = QStringLiteral("failed"),
        .syncError = QStringLiteral("AppApiException(900): offline"),
        .createdAt = moment,
        .updatedAt = moment };
    EXPECT_EQ(PosDraft::fromLocal(draft.toLocal()), draft);

    LocalPosDraft broken = draft.toLocal();
    broken.itemsJson = QStringLiteral("[{");
    broken.editorNamesJson = QStringLiteral("7");
    const PosDraft read = PosDraft::fromLocal(broken);
    EXPECT_TRUE(read.items.isEmpty() && read.editorNames.isEmpty());
}

} // namespace
} // namespace dovrenta
