#pragma once

#include "core/api/app_api_exception.h"
#include "core/utils/json.h"

#include <QString>

#include <functional>
#include <optional>

namespace dovrenta {

// Turns the raw value of an envelope's "data" into the caller's type; may throw.
template <typename T> using DataParser = std::function<T(const Json&)>;

// Every field of an envelope but its data.
struct ApiEnvelopeFields {
    bool status = false;
    int code = app_error_code::noUsableAnswer;
    QString message;
    Json misc = Json::object();
    Json errors = Json::array();

    // Throws FormatError when the object is not a readable envelope.
    static ApiEnvelopeFields fromJson(const Json& object);
};

// The answer of every service call: status, code (900 when absent), message,
// data parsed by the caller, misc (a map; "pagination" travels there) and the
// field errors (a list; an object of field -> messages becomes one
// {"field", "messages"} entry per key, in the order of the JSON text).
template <typename T = Json> struct ApiEnvelope {
    bool status = false;
    int code = app_error_code::noUsableAnswer;
    QString message;
    std::optional<T> data;
    Json misc = Json::object();
    Json errors = Json::array();

    // Throws FormatError when the envelope cannot be read, or whatever
    // `parseData` throws for a non-null "data".
    static ApiEnvelope fromJson(const Json& object, const DataParser<T>& parseData)
    {
        ApiEnvelopeFields fields = ApiEnvelopeFields::fromJson(object);
        ApiEnvelope envelope {
            .status = fields.status,
            .code = fields.code,
            .message = std::move(fields.message),
            .data = std::nullopt,
            .misc = std::move(fields.misc),
            .errors = std::move(fields.errors),
        };
        const Json* data = json::find(object, "data");
        if (data != nullptr && !data->is_null()) {
            envelope.data = parseData(*data);
        }
        return envelope;
    }
};

} // namespace dovrenta
