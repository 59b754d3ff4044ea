/*
 * Reads language records from JSON, writes them back and assembles the list of selectable
 * languages. parseLanguagesPayload unwraps the service's answer and passes each entry to
 * AppLanguage::fromJson, while withEnglishFallback puts missing built-in languages in front of a
 * list. toJson writes the spelling that fromJson looks for first, so a stored record can be read
 * back.
 */
#include "core/localization/app_language.h"

#include "core/localization/localization_json.h"
#include "core/localization/mojibake_repair.h"
#include "core/utils/format_error.h"

namespace dovrenta {

AppLanguage AppLanguage::fromJson(const Json& value)
{
    const Json& object = localization_json::objectOrEmpty(value, "A language must be a JSON object.");
    AppLanguage language;
    language.code = json::readFirstText(object, { "locale", "code" }).value_or(QStringLiteral("en"));
    // Each name falls back on the field before it: an entry with only the code "fr" gets "fr" as
    // both names, and an empty object ends up with "en" in all three fields.
    language.name = normalizePossiblyMojibake(
        json::readFirstText(object, { "name", "english_name" }).value_or(language.code));
    language.nativeName = normalizePossiblyMojibake(
        json::readFirstText(object, { "native_name", "nativeName" }).value_or(language.name));
    language.version = json::readFirstText(object, { "version" });
    // One true spelling is enough: "is_default" false beside "default" true still reads as
    // default. The same holds for right to left below.
    language.isDefault
        = json::isTrue(json::find(object, "is_default")) || json::isTrue(json::find(object, "default"));
    language.isRtl = json::isTrue(json::find(object, "is_rtl")) || json::isTrue(json::find(object, "rtl"));
    return language;
}

Json AppLanguage::toJson() const
{
    return Json {
        { "locale", code.toStdString() },
        { "name", name.toStdString() },
        { "native_name", nativeName.toStdString() },
        { "version", json::optionalText(version) },
        { "is_default", isDefault },
        { "is_rtl", isRtl },
    };
}

const QList<AppLanguage>& builtInAppLanguages()
{
    static const QList<AppLanguage> languages {
        { QStringLiteral("en"), QStringLiteral("English"), QStringLiteral("English"), std::nullopt, true,
            false },
        { QStringLiteral("ml"), QStringLiteral("Malayalam"), QStringLiteral("മലയാളം"), std::nullopt, false,
            false },
        { QStringLiteral("hi"), QStringLiteral("Hindi"), QStringLiteral("हिन्दी"), std::nullopt, false,
            false },
        { QStringLiteral("ta"), QStringLiteral("Tamil"), QStringLiteral("தமிழ்"), std::nullopt, false, false },
        { QStringLiteral("bn"), QStringLiteral("Bengali"), QStringLiteral("বাংলা"), std::nullopt, false,
            false },
    };
    return languages;
}

QList<AppLanguage> withEnglishFallback(const std::optional<QList<AppLanguage>>& languages)
{
    QList<AppLanguage> merged = languages.value_or(QList<AppLanguage>());
    const QList<AppLanguage>& builtIn = builtInAppLanguages();
    // Runs backwards because each missing language is prepended. Given only "hi", it puts bn, ta,
    // ml and en in front one after the other, which yields en, ml, ta, bn, hi.
    for (auto it = builtIn.crbegin(); it != builtIn.crend(); ++it) {
        const bool listed = std::any_of(merged.cbegin(), merged.cend(),
            [&](const AppLanguage& language) { return language.code == it->code; });
        if (!listed) {
            merged.prepend(*it);
        }
    }
    return merged;
}

QList<AppLanguage> parseLanguagesPayload(const Json& payload)
{
    const Json* list = &payload;
    if (payload.is_object()) {
        list = json::firstPresent(payload, { "languages", "items" });
        if (list == nullptr) {
            list = &payload;
        }
    }
    // An object with neither key is still its own candidate here and fails this test, as does a
    // list that is not an array. An empty array passes and gives an empty list, not the built-in
    // one.
    if (!list->is_array()) {
        return builtInAppLanguages();
    }
    QList<AppLanguage> languages;
    for (const Json& entry : *list) {
        // An entry that is neither an object nor null throws out of the function, so a partial
        // list is never returned.
        languages.append(AppLanguage::fromJson(entry));
    }
    return languages;
}

} // namespace dovrenta
