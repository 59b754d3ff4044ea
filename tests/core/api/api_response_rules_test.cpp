/*
 * Pins down how a raw HTTP answer becomes either an envelope or an error with an app code and a
 * message for the user. A body first goes through normalizePayload, which yields JSON, plain text
 * or nothing; judgeResponse then sorts it into a kind and hands the "data" field to the caller's
 * parser. Failures that come with no usable answer take another path, through transportFailure.
 * Both paths share the mapping from HTTP status to app code, and most cases here are table rows,
 * so a changed rule shows up as a changed row.
 */
#include "core/api/api_response_rules.h"
#include "core/utils/format_error.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

// Hands the data through unchanged, so that judge() tests the envelope rules and not a parser.
const DataParser<Json> rawData = [](const Json& data) { return data; };

// Reads "data" as a list of names; anything else fails.
const DataParser<QStringList> names = [](const Json& data) {
    if (!data.is_array()) {
        // This text is expected again as parseError in the test of the caller's data.
        throw FormatError(QStringLiteral("data is not a list"));
    }
    QStringList result;
    for (const Json& item : data) {
        result.append(json::textForm(item));
    }
    return result;
};

struct Answer {
    // Empty when no HTTP status is known.
    std::optional<int> status;
    const char* body;
};

ApiResponseOutcome<Json> judge(const Answer& answer)
{
    return judgeResponse(answer.status, normalizePayload(QByteArray(answer.body)), rawData);
}

TEST(ApiResponseRulesTest, DecodesBodies)
{
    // An empty or blank body counts as no payload at all, which differs from a body holding the
    // JSON text null.
    EXPECT_EQ(normalizePayload(QByteArray()), std::nullopt);
    EXPECT_EQ(normalizePayload(QByteArrayLiteral(" \n\t ")), std::nullopt);
    EXPECT_EQ(normalizePayload(QByteArrayLiteral(" {\"a\": 1} ")), Json::parse(R"({"a":1})"));
    EXPECT_EQ(normalizePayload(QByteArrayLiteral("[1]")), Json::parse("[1]"));
    // Text that is not JSON is kept as a JSON string, trimmed at both ends.
    EXPECT_EQ(normalizePayload(QByteArrayLiteral("  Bad Gateway \n")), Json("Bad Gateway"));
    // A body that is not UTF-8 comes back as valid UTF-8 text.
    const auto broken = normalizePayload(QByteArrayLiteral("caf\xe9"));
    ASSERT_TRUE(broken && broken->is_string());
    // The lone byte E9 is not valid UTF-8 and is replaced by U+FFFD, whose UTF-8 bytes are EF BF
    // BD.
    EXPECT_EQ(json::dump(*broken), "\"caf\xEF\xBF\xBD\"");
}

TEST(ApiResponseRulesTest, ClassifiesEveryKindOfAnswer)
{
    const QString unexpected = api_messages::unexpectedResponse();
    const struct {
        Answer answer;
        // The "status" field decides, not the HTTP status: 422 with true is a success, 200 with
        // false a failure. Just the JSON value true succeeds; "true" and 1 are failures. Without
        // the field the kind is missingStatusField, and a payload that is no object is
        // payloadNotMap.
        ApiResponseKind kind;
        // With a "status" field the code comes from the body: 210.9 is cut to 210, a missing code
        // gives 900, and "210" as text or 1e300, too large for an int, makes the envelope
        // unreadable. Without the field it follows the HTTP status, so 404 gives 310. For a
        // payload that is no object it is 900 whatever the status.
        int code;
        // Not compared for successes, whose rows leave it empty. Without a "status" field, an
        // empty "message" gives way to "error", as in "Bad phone", and then to a fixed text for
        // the HTTP status. An HTML page gets the text for an unavailable service even with status
        // 200.
        QString message;
    } cases[] = {
        { { 200, R"({"status": true, "code": 100, "message": "Saved."})" }, ApiResponseKind::success, 100,
            {} },
        { { 422, R"({"status": true, "code": 422})" }, ApiResponseKind::success, 422, {} },
        { { 200, R"({"status": true})" }, ApiResponseKind::success, 900, {} },
        { { 200, R"({"status": false})" }, ApiResponseKind::envelopeFailure, 900, QString() },
        { { 200, R"({"status": false, "code": 210, "message": "Session ended."})" },
            ApiResponseKind::envelopeFailure, 210, QStringLiteral("Session ended.") },
        { { 500, R"({"status": "true", "code": 210.9, "message": 42})" }, ApiResponseKind::envelopeFailure,
            210, QStringLiteral("42") },
        { { 404, R"({"status": 1, "code": 777})" }, ApiResponseKind::envelopeFailure, 777, QString() },
        { { 200, R"({"status": true, "code": "210"})" }, ApiResponseKind::unreadableEnvelope, 900,
            unexpected },
        { { 200, R"({"status": true, "code": 1e300})" }, ApiResponseKind::unreadableEnvelope, 900,
            unexpected },
        { { 200, R"({"status": true, "misc": []})" }, ApiResponseKind::unreadableEnvelope, 900, unexpected },
        { { 404, R"({"message": "No such order"})" }, ApiResponseKind::missingStatusField, 310,
            QStringLiteral("No such order") },
        { { 404, "{}" }, ApiResponseKind::missingStatusField, 310,
            QStringLiteral("The requested item could not be found.") },
        { { 400, R"({"message": "", "error": "Bad phone"})" }, ApiResponseKind::missingStatusField, 200,
            QStringLiteral("Bad phone") },
        { { 401, "{}" }, ApiResponseKind::missingStatusField, 210,
            QStringLiteral("Login expired or unauthorized. Please sign in again.") },
        { { 403, R"({"message": null})" }, ApiResponseKind::missingStatusField, 211,
            QStringLiteral("You do not have permission to perform this action.") },
        { { 422, "{}" }, ApiResponseKind::missingStatusField, 201, unexpected },
        { { 409, "{}" }, ApiResponseKind::missingStatusField, 900, unexpected },
        { { 503, "{}" }, ApiResponseKind::missingStatusField, 300,
            QStringLiteral("The service is having trouble right now. Please try again later.") },
        { { 502, "<!DOCTYPE html><html><body>Bad gateway</body></html>" }, ApiResponseKind::payloadNotMap,
            900, QStringLiteral("This service is temporarily unavailable. Please try again later.") },
        { { 200, "<HTML>maintenance</HTML>" }, ApiResponseKind::payloadNotMap, 900,
            QStringLiteral("This service is temporarily unavailable. Please try again later.") },
        { { 500, "" }, ApiResponseKind::payloadNotMap, 900,
            QStringLiteral("The service is having trouble right now. Please try again later.") },
        { { 404, "[1, 2]" }, ApiResponseKind::payloadNotMap, 900,
            QStringLiteral("The requested item could not be found.") },
        { { 200, "42" }, ApiResponseKind::payloadNotMap, 900, unexpected },
        { { 200, "null" }, ApiResponseKind::payloadNotMap, 900, unexpected },
        { { std::nullopt, "plain text" }, ApiResponseKind::payloadNotMap, 900, unexpected },
    };
    for (const auto& c : cases) {
        const auto outcome = judge(c.answer);
        EXPECT_EQ(outcome.kind, c.kind) << c.answer.body;
        if (c.kind == ApiResponseKind::success) {
            // Exactly one of envelope and error is set; ASSERT stops the test before an empty one
            // is read.
            ASSERT_TRUE(outcome.envelope) << c.answer.body;
            EXPECT_FALSE(outcome.error);
            EXPECT_TRUE(outcome.envelope->status);
            EXPECT_EQ(outcome.envelope->code, c.code) << c.answer.body;
        } else {
            ASSERT_TRUE(outcome.error) << c.answer.body;
            EXPECT_FALSE(outcome.envelope);
            EXPECT_EQ(outcome.error->code(), c.code) << c.answer.body;
            EXPECT_EQ(outcome.error->message(), c.message) << c.answer.body;
        }
        // Both sides are booleans: parseError must hold text for an unreadable envelope and be
        // empty for the other kinds.
        EXPECT_EQ(outcome.parseError.isEmpty(), c.kind != ApiResponseKind::unreadableEnvelope)
            << c.answer.body;
    }
}

TEST(ApiResponseRulesTest, EnvelopeFieldsAndTheCallersData)
{
    const auto outcome = judgeResponse(200,
        normalizePayload(QByteArrayLiteral(R"({"status": true, "message": "Loaded.", "data": ["a", "b"],
            "misc": {"pagination": {"current_page": 1, "last_page": "3"}}})")),
        names);
    ASSERT_TRUE(outcome.envelope);
    EXPECT_EQ(outcome.envelope->message, u"Loaded.");
    EXPECT_EQ(outcome.envelope->data, QStringList({ QStringLiteral("a"), QStringLiteral("b") }));
    // Misc is passed on as it came: the page number sent as text stays the text "3".
    EXPECT_EQ(outcome.envelope->misc["pagination"]["last_page"], "3");
    EXPECT_TRUE(outcome.envelope->errors.empty());

    const auto noData
        = judgeResponse(200, normalizePayload(QByteArrayLiteral(R"({"status": true, "data": null})")), names);
    ASSERT_TRUE(noData.envelope);
    // The parser is not called for null: names would throw on it, as it is no list, and the
    // envelope would be unreadable.
    EXPECT_EQ(noData.envelope->data, std::nullopt);
    EXPECT_TRUE(noData.envelope->misc.is_object());

    // Where data is required, a success without it is unreadable; a refusal stays a refusal.
    for (const QByteArray& body : { QByteArrayLiteral(R"({"status": true, "data": null})"),
             QByteArrayLiteral(R"({"status": true})") }) {
        // The last argument makes data required; a null and an absent field are treated alike.
        const auto required = judgeResponse(200, normalizePayload(body), names, true);
        EXPECT_EQ(required.kind, ApiResponseKind::unreadableEnvelope) << body.constData();
        EXPECT_EQ(required.error->code(), 900);
    }
    const auto refused = judgeResponse(
        200, normalizePayload(QByteArrayLiteral(R"({"status": false, "code": 310})")), names, true);
    EXPECT_EQ(refused.kind, ApiResponseKind::envelopeFailure);
    EXPECT_EQ(refused.error->code(), 310);

    // The parser's own error is kept for the log; the user sees the fixed message.
    const auto badData
        = judgeResponse(200, normalizePayload(QByteArrayLiteral(R"({"status": true, "data": {}})")), names);
    // The empty object is no list, so names throws and its text ends up in parseError, while the
    // error keeps code 900.
    EXPECT_EQ(badData.kind, ApiResponseKind::unreadableEnvelope);
    EXPECT_EQ(badData.parseError, u"data is not a list");
    EXPECT_EQ(badData.error->toString(),
        u"AppApiException(900): We received an unexpected response. Please try again later.");
    EXPECT_STREQ(badData.error->what(),
        "AppApiException(900): We received an unexpected response. Please try again later.");
}

TEST(ApiResponseRulesTest, FieldErrorsKeepTheirOrderAndBecomeMessageLines)
{
    // Sorted keys would put mobile_number before name, so the expected results below also show
    // that the order of the body is kept.
    const auto outcome = judge({ 422, R"({"status": false, "code": 201, "message": "Check the form.",
        "errors": {"name": ["is required", "is too short"], "mobile_number": "is taken"}})" });
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code(), 201);
    // The messages of one field share a line, joined by commas; each field starts a new line, and
    // field names are left out.
    EXPECT_EQ(outcome.error->message(), u"Check the form.\nis required, is too short\nis taken");
    // The object becomes a list of field and messages pairs; a single text stays a text and is not
    // wrapped in a list.
    EXPECT_EQ(outcome.error->errors().dump(),
        R"([{"field":"name","messages":["is required","is too short"]},{"field":"mobile_number","messages":"is taken"}])");

    // Errors that are neither an object nor a list are dropped, and the message stands alone.
    for (const char* errors : { R"("oops")", "5", "null" }) {
        // The joined string is a temporary that lives to the end of this statement; that is long
        // enough, as judge() copies the bytes into a QByteArray.
        const auto other = judge({ 200,
            (std::string(R"({"status": false, "message": "No.", "errors": )") + errors + "}").c_str() });
        EXPECT_EQ(other.error->message(), u"No.") << errors;
        EXPECT_TRUE(other.error->errors().empty()) << errors;
    }
}

TEST(ApiResponseRulesTest, MessageWithErrorsWritesOneLinePerItem)
{
    const struct {
        const char* message;
        // An item may be an object with messages, a plain text or any other value. Empty texts and
        // nulls in the outer list are skipped, yet a null among the messages of a field is written
        // as "null". An item without usable messages is written out as compact JSON. Errors that
        // are no list are ignored.
        const char* errors;
        // A line equal to the message or to an earlier line is left out: two fields saying "Number
        // taken." under that same message add nothing. An empty message leaves no blank line at
        // the top.
        const char* expected;
    } cases[] = {
        { "Failed.", "[]", "Failed." },
        { "", "[]", "" },
        { "Failed.", R"([{"field": "qty", "messages": [1, null, "low"]}])", "Failed.\n1, null, low" },
        { "", R"([{"field": "qty", "messages": "must be positive"}])", "must be positive" },
        { "Number taken.",
            R"([{"field": "mobile_number", "messages": ["Number taken."]}, {"field": "phone", "messages": ["Number taken."]}])",
            "Number taken." },
        { "Check.", R"([{"field": "a", "messages": "Too long."}, {"field": "b", "messages": "Too long."}])",
            "Check.\nToo long." },
        { "Failed.", R"([{"field": "", "messages": ["alone"]}, {"messages": "also alone"}])",
            "Failed.\nalone\nalso alone" },
        { "Failed.", R"(["plain text", "", null, 12])", "Failed.\nplain text\n12" },
        { "Failed.", R"([{"field": "qty"}])", "Failed.\n{\"field\":\"qty\"}" },
        { "Failed.", R"([{"field": "", "messages": []}])", "Failed.\n{\"field\":\"\",\"messages\":[]}" },
        { "Failed.", R"([["a", "b"]])", "Failed.\n[\"a\",\"b\"]" },
        { "Failed.", R"({"not": "a list"})", "Failed." },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(messageWithErrors(QString::fromUtf8(c.message), Json::parse(c.errors)),
            QString::fromUtf8(c.expected))
            << c.errors;
    }
}

TEST(ApiResponseRulesTest, TransportFailuresAndStatusCodes)
{
    const std::optional<Json> none;
    const struct {
        TransportFailureKind kind;
        // A known status outweighs the kind: kind other with 600 gives code 300 and the service
        // text, not the text for a failed network request.
        std::optional<int> status;
        // A message in the payload replaces the fixed text, as "Teapot" does, but the code still
        // comes from the status.
        std::optional<Json> payload;
        int code;
        QString message;
    } cases[] = {
        { TransportFailureKind::connectionTimeout, std::nullopt, none, 900,
            QStringLiteral("Connection timed out. Check your internet connection.") },
        { TransportFailureKind::receiveTimeout, std::nullopt, none, 900,
            QStringLiteral("This is taking longer than expected. Please try again.") },
        { TransportFailureKind::connectionError, std::nullopt, none, 900,
            QStringLiteral("Could not connect. Check your internet connection and try again.") },
        { TransportFailureKind::other, std::nullopt, none, 900,
            QStringLiteral("Network request failed. Please try again.") },
        { TransportFailureKind::answerTooLarge, std::nullopt, none, 900,
            QStringLiteral("We received an unexpected response. Please try again later.") },
        { TransportFailureKind::other, 600, none, 300,
            QStringLiteral("The service is having trouble right now. Please try again later.") },
        { TransportFailureKind::other, 700, Json::parse(R"({"message": "Teapot"})"), 300,
            QStringLiteral("Teapot") },
    };
    for (const auto& c : cases) {
        const AppApiException error = transportFailure(c.kind, c.status, c.payload);
        EXPECT_EQ(error.code(), c.code);
        EXPECT_EQ(error.message(), c.message);
        EXPECT_TRUE(error.errors().empty());
    }

    // The 4xx statuses listed with a code of their own are matched one by one: 499 falls back to
    // 900, as do 200, 302 and no status. From 500 upwards the code is 300, even for 700, beyond
    // the usual range.
    const std::pair<std::optional<int>, int> codes[] = {
        { 400, 200 },
        { 401, 210 },
        { 403, 211 },
        { 404, 310 },
        { 422, 201 },
        { 500, 300 },
        { 599, 300 },
        { 700, 300 },
        { 200, 900 },
        { 302, 900 },
        { 499, 900 },
        { std::nullopt, 900 },
    };
    for (const auto& [status, code] : codes) {
        // The -1 is just a label in the failure message for the case without a status.
        EXPECT_EQ(appCodeFromHttpStatus(status), code) << status.value_or(-1);
    }
    // Both 210 and 211 count as an ended session, and these are the codes that HTTP 401 and 403
    // map to above.
    EXPECT_TRUE(app_error_code::isSessionEnded(210));
    EXPECT_TRUE(app_error_code::isSessionEnded(211));
    EXPECT_FALSE(app_error_code::isSessionEnded(212));
}

} // namespace
} // namespace dovrenta
