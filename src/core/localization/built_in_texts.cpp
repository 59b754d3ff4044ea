/*
 * Serves built-in texts from JSON files that are read one language at a time and then kept. Both
 * lookups go through language(), which turns away other codes, looks in the cache under the mutex
 * and reads the file only on a miss. Copies of an object share one cache and one lock through
 * languages_.
 */
#include "core/localization/built_in_texts.h"

#include "core/utils/json.h"

#include <QFile>

#include <algorithm>
#include <array>

namespace dovrenta {

namespace {

constexpr std::array<const char*, 4> builtInLanguages { "ml", "hi", "ta", "bn" };

QHash<QString, QString> textsOf(const Json& object)
{
    QHash<QString, QString> texts;
    if (!object.is_object()) {
        return texts;
    }
    for (const auto& [key, value] : object.items()) {
        if (value.is_string()) {
            texts.insert(QString::fromStdString(key), json::textForm(value));
        }
    }
    return texts;
}

} // namespace

BuiltInTexts::BuiltInTexts(QString folder)
    : folder_(std::move(folder))
{ }

const BuiltInTexts& BuiltInTexts::instance()
{
    static const BuiltInTexts texts = load(QStringLiteral(":/dovrenta/texts"));
    return texts;
}

BuiltInTexts BuiltInTexts::load(const QString& folder)
{
    return BuiltInTexts(folder);
}

BuiltInTexts::Language BuiltInTexts::language(const QString& code) const
{
    // The match is exact, so "bn-IN" gets empty tables here and the caller has to ask again with
    // "bn". Only these four codes can reach the file name or the cache.
    if (std::none_of(builtInLanguages.begin(), builtInLanguages.end(),
            [&code](const char* builtIn) { return code == QLatin1String(builtIn); })) {
        return {};
    }
    // Held during the file read too, so two threads that ask for the same new language parse it
    // once.
    const QMutexLocker lock(&languages_->mutex);
    const auto known = languages_->read.constFind(code);
    if (known != languages_->read.cend()) {
        return *known;
    }
    Language texts;
    QFile file(folder_ + QStringLiteral("/builtin_") + code + QStringLiteral(".json"));
    if (file.open(QIODevice::ReadOnly)) {
        const Json document = json::parse(file.readAll()).value_or(Json());
        texts.loginAndLanguage = textsOf(json::readObject(document, "login_and_language"));
        texts.ui = textsOf(json::readObject(document, "ui"));
    }
    // Stored even when the file could not be opened or parsed, so a failed read is not tried
    // again.
    languages_->read.insert(code, texts);
    return texts;
}

QString BuiltInTexts::loginAndLanguageText(const QString& languageCode, const QString& key) const
{
    return language(languageCode).loginAndLanguage.value(key);
}

QString BuiltInTexts::uiText(const QString& languageCode, const QString& key) const
{
    return language(languageCode).ui.value(key);
}

} // namespace dovrenta
