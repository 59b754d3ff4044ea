// The service's answers: the body as the API layer decodes it, judged as an
// envelope under several HTTP statuses, with and without required data.

#include "core/api/api_envelope.h"
#include "core/api/api_response_rules.h"
#include "core/utils/format_error.h"
#include "fuzz_support.h"

#include <optional>

using namespace dovrenta;
using fuzz::require;

namespace {

void checkOutcome(const ApiResponseOutcome<Json>& outcome, std::optional<int> status, bool requireData)
{
    const bool success = outcome.kind == ApiResponseKind::success;
    require(success == outcome.envelope.has_value(), "only a success carries an envelope");
    require(success != outcome.error.has_value(), "every failure, and only a failure, carries an error");
    if (success) {
        require(outcome.envelope->status, "a success has status true");
        require(outcome.envelope->misc.is_object(), "misc is an object");
        require(outcome.envelope->errors.is_array(), "errors are a list");
        require(!requireData || outcome.envelope->data.has_value(), "required data is there");
        return;
    }
    switch (outcome.kind) {
    case ApiResponseKind::unreadableEnvelope:
    case ApiResponseKind::payloadNotMap:
        require(outcome.error->code() == app_error_code::noUsableAnswer, "an unreadable answer has code 900");
        break;
    case ApiResponseKind::missingStatusField:
        require(outcome.error->code() == appCodeFromHttpStatus(status),
            "an object without status takes the code of the HTTP status");
        break;
    case ApiResponseKind::envelopeFailure:
        require(outcome.error->errors().is_array(), "the field errors are a list");
        break;
    case ApiResponseKind::success:
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::optional<Json> payload = normalizePayload(fuzz::bytesOf(data, size));
    require(
        !payload || fuzz::nestingDepth(*payload) <= json::maxDepth, "nothing deeper than the limit is read");

    const DataParser<Json> unchanged = [](const Json& value) { return value; };
    for (const std::optional<int> status : { std::optional<int>(), std::optional<int>(200),
             std::optional<int>(401), std::optional<int>(422), std::optional<int>(503) }) {
        for (const bool requireData : { false, true }) {
            checkOutcome(judgeResponse<Json>(status, payload, unchanged, requireData), status, requireData);
        }
    }
    if (payload) {
        try {
            const ApiEnvelopeFields fields = ApiEnvelopeFields::fromJson(*payload);
            require(fields.misc.is_object() && fields.errors.is_array(), "read fields have their kinds");
            messageWithErrors(fields.message, fields.errors);
        } catch (const FormatError&) {
            // An object that is not an envelope, as documented.
        }
    }
    return 0;
}
