#pragma once

#include "core/utils/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace dovrenta {

// The kind of a help article; it travels and is stored as its name.
enum class HelpArticleType { guide, tutorial, troubleshooting, reference };

QString helpArticleTypeName(HelpArticleType type);
// The trimmed, lower-cased text when it names a type; `guide` otherwise.
HelpArticleType helpArticleTypeFromText(const QString& text);

// One numbered step of a workflow; `routeName` is the screen it is done on.
struct HelpTutorialStep {
    QString title;
    QString body;
    std::optional<QString> expectedOutcome;
    std::optional<QString> warning;
    std::optional<QString> routeName;

    static QString titleKey(const QString& articleId, int index);
    static QString bodyKey(const QString& articleId, int index);
    static QString expectedOutcomeKey(const QString& articleId, int index);
    static QString warningKey(const QString& articleId, int index);

    static HelpTutorialStep fromJson(const Json& object);
    Json toJson() const;
    bool operator==(const HelpTutorialStep&) const = default;
};

// A button of an article: it opens another article, else a screen.
struct HelpRelatedAction {
    QString label;
    std::optional<QString> routeName;
    std::optional<QString> articleId;

    static HelpRelatedAction fromJson(const Json& object);
    Json toJson() const;
    bool operator==(const HelpRelatedAction&) const = default;
};

struct HelpCategory {
    QString id;
    QString label;
    QString description;
    int priority = 0;

    QString labelKey() const;
    QString descriptionKey() const;

    static HelpCategory fromJson(const Json& object);
    Json toJson() const;
    bool operator==(const HelpCategory&) const = default;
};

struct HelpArticle {
    QString id;
    HelpArticleType type = HelpArticleType::guide;
    QString title;
    QString summary;
    QString categoryId;
    QString body;
    QList<HelpTutorialStep> steps;
    QStringList notes;
    QStringList tags;
    QStringList keywords;
    QStringList relatedArticleIds;
    QStringList relatedRouteNames;
    QList<HelpRelatedAction> actions;
    int priority = 0;

    QString titleKey() const;
    QString summaryKey() const;
    QString bodyKey() const;
    QString noteKey(int index) const;
    QString actionLabelKey(int index) const;

    static HelpArticle fromJson(const Json& object);
    Json toJson() const;
    bool operator==(const HelpArticle&) const = default;
};

// The help documents of one language, as the service publishes them. Every
// shown text is looked up in the translations under the record's key, with
// the catalogue's own text as the fallback.
struct HelpDocsCatalog {
    QString version = QStringLiteral("local");
    QString locale = QStringLiteral("en");
    QList<HelpCategory> categories;
    QList<HelpArticle> articles;

    const HelpCategory* categoryById(const QString& id) const;
    const HelpArticle* articleById(const QString& id) const;

    // Lenient: missing or mistyped values read as their defaults; only a
    // record that is neither an object nor null throws JsonTypeError.
    static HelpDocsCatalog fromJson(const Json& object);
    Json toJson() const;
    bool operator==(const HelpDocsCatalog&) const = default;
};

} // namespace dovrenta
