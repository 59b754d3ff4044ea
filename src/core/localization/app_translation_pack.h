#pragma once

#include "core/utils/json.h"

#include <QHash>
#include <QString>

#include <optional>

namespace dovrenta {

// The texts of one language as the service supplies them: complete dotted
// keys to texts, with the pack's version.
struct AppTranslationPack {
    QString locale = QStringLiteral("en");
    std::optional<QString> version;
    QHash<QString, QString> strings;

    // The texts come from "strings", "translations" or "messages" (the first
    // present), only when that is an object; values are taken as text (null as
    // empty) and repaired when their UTF-8 was read as Windows-1252. Null reads
    // as an empty object; any other value that is not an object throws FormatError.
    static AppTranslationPack fromJson(const Json& value);
    Json toJson() const;

    bool operator==(const AppTranslationPack&) const = default;
};

} // namespace dovrenta
