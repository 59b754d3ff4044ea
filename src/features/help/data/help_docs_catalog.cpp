#include "features/help/data/help_docs_catalog.h"

#include "core/utils/format_error.h"

#include <algorithm>
#include <array>
#include <limits>

namespace dovrenta {

namespace {

constexpr std::array<std::pair<HelpArticleType, const char*>, 4> typeNames { {
    { HelpArticleType::guide, "guide" },
    { HelpArticleType::tutorial, "tutorial" },
    { HelpArticleType::troubleshooting, "troubleshooting" },
    { HelpArticleType::reference, "reference" },
} };

// A record's object: null reads as an empty object; anything else but an
// object makes the whole catalogue unreadable.
const Json& recordObject(const Json& value)
{
    static const Json empty = Json::object();
    if (value.is_null()) {
        return empty;
    }
    if (!value.is_object()) {
        throw JsonTypeError(QStringLiteral("A help docs record is not an object."));
    }
    return value;
}

// The first of `keys` that is present and not null.
const Json* firstOf(const Json& object, std::initializer_list<std::string_view> keys)
{
    return json::firstPresent(object, keys);
}

QString text(const Json& object, std::initializer_list<std::string_view> keys, const QString& fallback = {})
{
    const Json* value = firstOf(object, keys);
    const QString read = value ? json::textForm(*value) : QString();
    return read.isEmpty() ? fallback : read;
}

std::optional<QString> optionalText(const Json& object, std::initializer_list<std::string_view> keys)
{
    const Json* value = firstOf(object, keys);
    const QString read = value ? json::textForm(*value).trimmed() : QString();
    return read.isEmpty() ? std::nullopt : std::optional<QString>(read);
}

int wholeNumber(const Json& object, std::string_view key)
{
    const Json* value = json::find(object, key);
    const qint64 number = value ? json::toInteger(*value).value_or(0) : 0;
    return int(std::clamp<qint64>(number, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

QStringList texts(const Json& object, std::initializer_list<std::string_view> keys)
{
    QStringList result;
    const Json* list = firstOf(object, keys);
    if (list == nullptr || !list->is_array()) {
        return result;
    }
    for (const Json& element : *list) {
        const Json* value = element.is_object() ? json::find(element, "text") : &element;
        const QString read = value == nullptr || value->is_null() ? QString() : json::textForm(*value);
        if (!read.trimmed().isEmpty()) {
            result.append(read);
        }
    }
    return result;
}

template <typename Record> QList<Record> records(const Json& object, std::string_view key)
{
    QList<Record> result;
    const Json* list = json::find(object, key);
    if (list == nullptr || !list->is_array()) {
        return result;
    }
    for (const Json& element : *list) {
        result.append(Record::fromJson(element));
    }
    return result;
}

template <typename Record> Json recordList(const QList<Record>& list)
{
    Json result = Json::array();
    for (const Record& record : list) {
        result.push_back(record.toJson());
    }
    return result;
}

std::string utf8(const QString& text)
{
    return text.toStdString();
}

QString articleKey(const QString& id, const QString& rest)
{
    return QStringLiteral("help.article.") + id + u'.' + rest;
}

QString stepKey(const QString& articleId, int index, const char* part)
{
    return articleKey(articleId, QStringLiteral("step.%1.").arg(index + 1) + QLatin1String(part));
}

} // namespace

QString helpArticleTypeName(HelpArticleType type)
{
    for (const auto& [candidate, name] : typeNames) {
        if (candidate == type) {
            return QString::fromLatin1(name);
        }
    }
    return QStringLiteral("guide");
}

HelpArticleType helpArticleTypeFromText(const QString& text)
{
    const QString wanted = text.trimmed().toLower();
    for (const auto& [type, name] : typeNames) {
        if (wanted == QLatin1String(name)) {
            return type;
        }
    }
    return HelpArticleType::guide;
}

QString HelpTutorialStep::titleKey(const QString& articleId, int index)
{
    return stepKey(articleId, index, "title");
}
QString HelpTutorialStep::bodyKey(const QString& articleId, int index)
{
    return stepKey(articleId, index, "body");
}
QString HelpTutorialStep::expectedOutcomeKey(const QString& articleId, int index)
{
    return stepKey(articleId, index, "expected_outcome");
}
QString HelpTutorialStep::warningKey(const QString& articleId, int index)
{
    return stepKey(articleId, index, "warning");
}

HelpTutorialStep HelpTutorialStep::fromJson(const Json& value)
{
    const Json& object = recordObject(value);
    return {
        .title = text(object, { "title" }),
        .body = text(object, { "body" }),
        .expectedOutcome = optionalText(object, { "expected_outcome", "expectedOutcome" }),
        .warning = optionalText(object, { "warning" }),
        .routeName = optionalText(object, { "route_name", "routeName" }),
    };
}

Json HelpTutorialStep::toJson() const
{
    return Json { { "title", utf8(title) }, { "body", utf8(body) },
        { "expected_outcome", json::optionalText(expectedOutcome) },
        { "warning", json::optionalText(warning) }, { "route_name", json::optionalText(routeName) } };
}

HelpRelatedAction HelpRelatedAction::fromJson(const Json& value)
{
    const Json& object = recordObject(value);
    return {
        .label = text(object, { "label" }),
        .routeName = optionalText(object, { "route_name", "routeName" }),
        .articleId = optionalText(object, { "article_id", "articleId" }),
    };
}

Json HelpRelatedAction::toJson() const
{
    return Json { { "label", utf8(label) }, { "route_name", json::optionalText(routeName) },
        { "article_id", json::optionalText(articleId) } };
}

QString HelpCategory::labelKey() const
{
    return QStringLiteral("help.category.") + id + QStringLiteral(".label");
}
QString HelpCategory::descriptionKey() const
{
    return QStringLiteral("help.category.") + id + QStringLiteral(".description");
}

HelpCategory HelpCategory::fromJson(const Json& value)
{
    const Json& object = recordObject(value);
    return {
        .id = text(object, { "id" }),
        .label = text(object, { "label" }),
        .description = text(object, { "description" }),
        .priority = wholeNumber(object, "priority"),
    };
}

Json HelpCategory::toJson() const
{
    return Json { { "id", utf8(id) }, { "label", utf8(label) }, { "description", utf8(description) },
        { "priority", priority } };
}

QString HelpArticle::titleKey() const
{
    return articleKey(id, QStringLiteral("title"));
}
QString HelpArticle::summaryKey() const
{
    return articleKey(id, QStringLiteral("summary"));
}
QString HelpArticle::bodyKey() const
{
    return articleKey(id, QStringLiteral("body"));
}
QString HelpArticle::noteKey(int index) const
{
    return articleKey(id, QStringLiteral("note.%1").arg(index + 1));
}
QString HelpArticle::actionLabelKey(int index) const
{
    return articleKey(id, QStringLiteral("action.%1.label").arg(index + 1));
}

HelpArticle HelpArticle::fromJson(const Json& value)
{
    const Json& object = recordObject(value);
    const Json* type = json::present(object, "type");
    return {
        .id = text(object, { "id" }),
        .type = type ? helpArticleTypeFromText(json::textForm(*type)) : HelpArticleType::guide,
        .title = text(object, { "title" }),
        .summary = text(object, { "summary" }),
        .categoryId = text(object, { "category_id", "categoryId" }),
        .body = text(object, { "body" }),
        .steps = records<HelpTutorialStep>(object, "steps"),
        .notes = texts(object, { "notes" }),
        .tags = texts(object, { "tags" }),
        .keywords = texts(object, { "keywords" }),
        .relatedArticleIds = texts(object, { "related_article_ids", "relatedArticleIds" }),
        .relatedRouteNames = texts(object, { "related_route_names", "relatedRouteNames" }),
        .actions = records<HelpRelatedAction>(object, "actions"),
        .priority = wholeNumber(object, "priority"),
    };
}

Json HelpArticle::toJson() const
{
    return Json { { "id", utf8(id) }, { "type", utf8(helpArticleTypeName(type)) }, { "title", utf8(title) },
        { "summary", utf8(summary) }, { "category_id", utf8(categoryId) }, { "body", utf8(body) },
        { "steps", recordList(steps) }, { "notes", json::textList(notes) }, { "tags", json::textList(tags) },
        { "keywords", json::textList(keywords) },
        { "related_article_ids", json::textList(relatedArticleIds) },
        { "related_route_names", json::textList(relatedRouteNames) }, { "actions", recordList(actions) },
        { "priority", priority } };
}

const HelpCategory* HelpDocsCatalog::categoryById(const QString& id) const
{
    const auto found = std::find_if(categories.cbegin(), categories.cend(),
        [&id](const HelpCategory& category) { return category.id == id; });
    return found == categories.cend() ? nullptr : &*found;
}

const HelpArticle* HelpDocsCatalog::articleById(const QString& id) const
{
    const auto found = std::find_if(
        articles.cbegin(), articles.cend(), [&id](const HelpArticle& article) { return article.id == id; });
    return found == articles.cend() ? nullptr : &*found;
}

HelpDocsCatalog HelpDocsCatalog::fromJson(const Json& value)
{
    const Json& object = recordObject(value);
    return {
        .version = text(object, { "version" }, QStringLiteral("local")),
        .locale = text(object, { "locale" }, QStringLiteral("en")),
        .categories = records<HelpCategory>(object, "categories"),
        .articles = records<HelpArticle>(object, "articles"),
    };
}

Json HelpDocsCatalog::toJson() const
{
    return Json { { "version", utf8(version) }, { "locale", utf8(locale) },
        { "categories", recordList(categories) }, { "articles", recordList(articles) } };
}

} // namespace dovrenta
