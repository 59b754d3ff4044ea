#include "core/api/api_envelope.h"

#include "core/utils/format_error.h"
#include "core/utils/number_parsing.h"

#include <limits>

namespace dovrenta {

namespace {

int readCode(const Json* value)
{
    if (value == nullptr || value->is_null()) {
        return app_error_code::noUsableAnswer;
    }
    if (!value->is_number()) {
        throw FormatError(QStringLiteral("Envelope \"code\" is not a number."));
    }
    const auto code = json::toInteger(*value);
    if (!code || *code < std::numeric_limits<int>::min() || *code > std::numeric_limits<int>::max()) {
        throw FormatError(QStringLiteral("Envelope \"code\" is out of range."));
    }
    return int(*code);
}

Json readMisc(const Json* value)
{
    if (value == nullptr || value->is_null()) {
        return Json::object();
    }
    if (!value->is_object()) {
        throw FormatError(QStringLiteral("Envelope \"misc\" is not an object."));
    }
    return *value;
}

Json readErrors(const Json* value)
{
    if (value == nullptr) {
        return Json::array();
    }
    if (value->is_array()) {
        return *value;
    }
    Json errors = Json::array();
    if (value->is_object()) {
        for (const auto& [field, messages] : value->items()) {
            errors.push_back(Json { { "field", field }, { "messages", messages } });
        }
    }
    return errors;
}

} // namespace

ApiEnvelopeFields ApiEnvelopeFields::fromJson(const Json& object)
{
    if (!object.is_object()) {
        throw FormatError(QStringLiteral("Envelope is not an object."));
    }
    return ApiEnvelopeFields {
        .status = json::isTrue(json::find(object, "status")),
        .code = readCode(json::find(object, "code")),
        .message = json::readText(object, "message"),
        .misc = readMisc(json::find(object, "misc")),
        .errors = readErrors(json::find(object, "errors")),
    };
}

} // namespace dovrenta
