#include "core/utils/json.h"

#include "core/utils/iso_date_time.h"
#include "core/utils/number_parsing.h"

#include <cmath>
#include <limits>

namespace dovrenta::json {

namespace {

const Json& emptyList()
{
    static const Json list = Json::array();
    return list;
}

const Json& emptyObject()
{
    static const Json object = Json::object();
    return object;
}

// Whether the lists and objects of `text` nest deeper than maxDepth; brackets
// inside strings do not count. The parser stops at the first fault of a text
// that is not JSON, and up to there this count follows it exactly, so nothing
// deeper is ever built.
bool nestsTooDeep(const QByteArray& text)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) {
                return true;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

} // namespace

std::optional<Json> parse(const QByteArray& text)
{
    if (nestsTooDeep(text)) {
        return std::nullopt;
    }
    Json value = Json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded()) {
        return std::nullopt;
    }
    return value;
}

std::string dump(const Json& value)
{
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

const Json* find(const Json& object, std::string_view key)
{
    if (!object.is_object()) {
        return nullptr;
    }
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

QString textForm(const Json& value)
{
    if (value.is_string()) {
        return QString::fromStdString(value.get_ref<const std::string&>());
    }
    return QString::fromStdString(dump(value));
}

QString readText(const Json& object, std::string_view key, const QString& fallback)
{
    const Json* value = find(object, key);
    return value == nullptr || value->is_null() ? fallback : textForm(*value);
}

std::optional<qint64> toInteger(const Json& value)
{
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        return value.get<qint64>();
    }
    if (value.is_number_unsigned()) {
        const auto number = value.get<quint64>();
        return number <= quint64(std::numeric_limits<qint64>::max()) ? std::optional<qint64>(qint64(number))
                                                                     : std::nullopt;
    }
    if (value.is_number_float()) {
        return truncateToInteger(value.get<double>());
    }
    if (value.is_string()) {
        return parseInteger(textForm(value));
    }
    return std::nullopt;
}

qint64 readInt(const Json& object, std::string_view key, qint64 fallback)
{
    const Json* value = find(object, key);
    return value == nullptr ? fallback : toInteger(*value).value_or(fallback);
}

std::optional<double> toDouble(const Json& value)
{
    if (value.is_number()) {
        const double number = value.get<double>();
        return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
    }
    if (value.is_string()) {
        return parseFiniteDouble(textForm(value));
    }
    return std::nullopt;
}

double readDouble(const Json& object, std::string_view key, double fallback)
{
    const Json* value = find(object, key);
    return value == nullptr ? fallback : toDouble(*value).value_or(fallback);
}

bool readBool(const Json& object, std::string_view key, bool fallback)
{
    const Json* value = find(object, key);
    if (value == nullptr) {
        return fallback;
    }
    if (value->is_boolean()) {
        return value->get<bool>();
    }
    if (value->is_number()) {
        const double number = value->get<double>();
        return number == 1 ? true : number == 0 ? false : fallback;
    }
    if (value->is_string()) {
        const QString text = textForm(*value).trimmed().toLower();
        if (text == u"true" || text == u"1") {
            return true;
        }
        if (text == u"false" || text == u"0") {
            return false;
        }
    }
    return fallback;
}

bool isTrue(const Json* value)
{
    return value != nullptr && value->is_boolean() && value->get<bool>();
}

Json textList(const QStringList& texts)
{
    Json list = Json::array();
    for (const QString& text : texts) {
        list.push_back(text.toStdString());
    }
    return list;
}

Json optionalText(const std::optional<QString>& text)
{
    return text ? Json(text->toStdString()) : Json(nullptr);
}

const Json& readList(const Json& object, std::string_view key)
{
    const Json* value = find(object, key);
    return value != nullptr && value->is_array() ? *value : emptyList();
}

const Json& readObject(const Json& object, std::string_view key)
{
    const Json* value = find(object, key);
    return value != nullptr && value->is_object() ? *value : emptyObject();
}

const Json* present(const Json& object, std::string_view key)
{
    const Json* value = find(object, key);
    return value == nullptr || value->is_null() ? nullptr : value;
}

const Json* firstPresent(const Json& object, std::initializer_list<std::string_view> keys)
{
    for (const std::string_view key : keys) {
        if (const Json* value = present(object, key)) {
            return value;
        }
    }
    return nullptr;
}

std::optional<QString> readFirstText(const Json& object, std::initializer_list<std::string_view> keys)
{
    const Json* value = firstPresent(object, keys);
    return value == nullptr ? std::nullopt : std::optional<QString>(textForm(*value));
}

std::optional<QString> readOptionalText(const Json& object, std::string_view key)
{
    return readFirstText(object, { key });
}

std::optional<QString> readTrimmedText(const Json& object, std::string_view key)
{
    std::optional<QString> value = readOptionalText(object, key);
    if (value) {
        *value = value->trimmed();
    }
    return value && !value->isEmpty() ? value : std::nullopt;
}

std::optional<double> readOptionalDouble(const Json& object, std::string_view key)
{
    const Json* value = present(object, key);
    return value == nullptr ? std::nullopt : toDouble(*value);
}

std::optional<qint64> readOptionalInt(const Json& object, std::string_view key)
{
    const Json* value = present(object, key);
    return value == nullptr ? std::nullopt : toInteger(*value);
}

std::optional<QDateTime> readDateTime(const Json& object, std::string_view key)
{
    const std::optional<QString> value = readOptionalText(object, key);
    return value ? parseIsoDateTime(*value) : std::nullopt;
}

} // namespace dovrenta::json

template class nlohmann::basic_json<nlohmann::ordered_map>;
