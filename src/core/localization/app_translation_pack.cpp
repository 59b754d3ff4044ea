/*
 * Converts the text pack of one language between JSON and a hash. fromJson accepts several
 * spellings and leaves the texts to stringMap; toJson writes the spelling looked for first, so a
 * stored pack can be read back.
 */
#include "core/localization/app_translation_pack.h"

#include "core/localization/localization_json.h"
#include "core/localization/mojibake_repair.h"

#include <QStringList>

namespace dovrenta {

namespace {

// Goes one level deep: a nested object becomes a single text and is not expanded into dotted keys.
// A missing or non-object value gives an empty hash, so a pack without texts is valid.
QHash<QString, QString> stringMap(const Json* value)
{
    QHash<QString, QString> strings;
    if (value == nullptr || !value->is_object()) {
        return strings;
    }
    for (const auto& [key, text] : value->items()) {
        strings.insert(QString::fromStdString(key),
            text.is_null() ? QString() : normalizePossiblyMojibake(json::textForm(text)));
    }
    return strings;
}

} // namespace

AppTranslationPack AppTranslationPack::fromJson(const Json& value)
{
    const Json& object = localization_json::objectOrEmpty(value, "A translation pack must be a JSON object.");
    AppTranslationPack pack;
    // A pack that names no language reads as "en"; loadTranslations puts the requested code in its
    // place.
    pack.locale = json::readFirstText(object, { "locale", "code" }).value_or(QStringLiteral("en"));
    pack.version = json::readFirstText(object, { "version" });
    pack.strings = stringMap(json::firstPresent(object, { "strings", "translations", "messages" }));
    return pack;
}

Json AppTranslationPack::toJson() const
{
    // Keys in order, so that the same pack is always stored as the same text.
    QStringList keys = strings.keys();
    keys.sort();
    Json texts = Json::object();
    for (const QString& key : keys) {
        texts[key.toStdString()] = strings.value(key).toStdString();
    }
    return Json {
        { "locale", locale.toStdString() },
        { "version", json::optionalText(version) },
        { "strings", std::move(texts) },
    };
}

} // namespace dovrenta
