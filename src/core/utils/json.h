#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <optional>
#include <string_view>

namespace dovrenta {

// The JSON type of the wire and of JSON columns: keeps the key order of the text.
using Json = nlohmann::ordered_json;

} // namespace dovrenta

// The members of the JSON type are compiled once, in json.cpp, instead of in
// every file that reads or writes JSON.
extern template class nlohmann::basic_json<nlohmann::ordered_map>;

namespace dovrenta {

// Tolerant readers for records built from outside data. None of them throws on
// a missing key, a value of another type or a receiver that is not an object.
namespace json {

// The deepest nesting of lists and objects that parse() accepts. Copying,
// comparing and writing a value recurse once per level, so a deeper text from
// outside is refused before any of it is built.
inline constexpr int maxDepth = 64;

// Parses `text`; nothing when it is not JSON or when its lists and objects
// nest deeper than maxDepth.
std::optional<Json> parse(const QByteArray& text);

// Compact JSON text; invalid UTF-8 in strings is replaced, never thrown on.
std::string dump(const Json& value);

// The value under `key`, or nullptr when `object` is not an object or lacks the key.
const Json* find(const Json& object, std::string_view key);

// The value's text form: a string as it is, null as "null", numbers and
// booleans as JSON writes them, objects and lists as compact JSON.
QString textForm(const Json& value);

// The text form of the value under `key`; `fallback` when it is absent or null.
QString readText(const Json& object, std::string_view key, const QString& fallback = {});

// A number (truncated towards zero) or an integer text; nothing for anything
// else and for values that do not fit a 64-bit integer.
std::optional<qint64> toInteger(const Json& value);
qint64 readInt(const Json& object, std::string_view key, qint64 fallback = 0);

// A finite number or a decimal text; nothing otherwise (never NaN or infinity).
std::optional<double> toDouble(const Json& value);
double readDouble(const Json& object, std::string_view key, double fallback = 0);

// A boolean, the numbers 0 and 1, or the texts "true", "false", "1" and "0";
// `fallback` for anything else.
bool readBool(const Json& object, std::string_view key, bool fallback = false);

// True only for the JSON literal true.
bool isTrue(const Json* value);

// Writers for records' toJson: a list of texts, and a text or null.
Json textList(const QStringList& texts);
Json optionalText(const std::optional<QString>& text);

// The list or object under `key`, or an empty one.
const Json& readList(const Json& object, std::string_view key);
const Json& readObject(const Json& object, std::string_view key);

// Readers of optional fields: a key whose value is JSON null counts as absent.

// The value under `key` unless it is absent or null.
const Json* present(const Json& object, std::string_view key);
// The value of the first of `keys` that is present and not null.
const Json* firstPresent(const Json& object, std::initializer_list<std::string_view> keys);

// The text form of the value under `key`, or of the first of `keys` present.
std::optional<QString> readOptionalText(const Json& object, std::string_view key);
std::optional<QString> readFirstText(const Json& object, std::initializer_list<std::string_view> keys);
// The text form, trimmed; a blank text counts as absent.
std::optional<QString> readTrimmedText(const Json& object, std::string_view key);

// A number or a decimal text (as toDouble), and a number or an integer text (as toInteger).
std::optional<double> readOptionalDouble(const Json& object, std::string_view key);
std::optional<qint64> readOptionalInt(const Json& object, std::string_view key);

// The text form read as ISO-8601: a UTC moment with a zone, local time without.
std::optional<QDateTime> readDateTime(const Json& object, std::string_view key);

} // namespace json
} // namespace dovrenta
