#pragma once

#include "core/utils/json.h"

#include <QList>
#include <QString>

#include <optional>

namespace dovrenta {

// A language the user can select: its code, its English and native names, and
// what the service says of it (version, default, right to left), which travels
// with the record but steers nothing.
struct AppLanguage {
    QString code;
    QString name;
    QString nativeName;
    std::optional<QString> version;
    bool isDefault = false;
    bool isRtl = false;

    // Tolerant of the service's spellings ("locale" or "code", "name" or
    // "english_name", ...); names are repaired when their UTF-8 was read as
    // Windows-1252. Null reads as an empty object; any other value that is not
    // an object throws FormatError.
    static AppLanguage fromJson(const Json& value);
    Json toJson() const;

    bool operator==(const AppLanguage&) const = default;
};

// English, Malayalam, Hindi, Tamil and Bengali, in this order.
const QList<AppLanguage>& builtInAppLanguages();

// The built-in languages that `languages` lacks (by exact code), in their
// order, followed by `languages` as given (nothing removed or merged).
QList<AppLanguage> withEnglishFallback(const std::optional<QList<AppLanguage>>& languages);

// The languages of the service's answer: a list, or an object holding the
// list under "languages" or "items"; the built-in languages for anything else.
QList<AppLanguage> parseLanguagesPayload(const Json& payload);

} // namespace dovrenta
