#pragma once

#include "core/localization/app_translations.h"
#include "features/help/data/help_docs_catalog.h"
#include "features/help/data/help_search.h"
#include "shared/theme/app_icons.h"

namespace dovrenta {

// The translated texts of the help records: each record's text under its
// key, the catalogue's own text as the fallback.
class HelpTexts {
public:
    explicit HelpTexts(AppTranslations texts)
        : texts_(std::move(texts))
    { }

    const AppTranslations& app() const { return texts_; }
    QString t(const char* key, const char* english) const { return texts_.t(key, english); }
    QString t(const QString& key, const QString& fallback) const { return texts_.t(key, fallback); }
    HelpTranslate translate() const
    {
        return
            [texts = texts_](const QString& key, const QString& fallback) { return texts.t(key, fallback); };
    }

    QString title(const HelpArticle& article) const { return t(article.titleKey(), article.title); }
    QString summary(const HelpArticle& article) const { return t(article.summaryKey(), article.summary); }
    QString body(const HelpArticle& article) const { return t(article.bodyKey(), article.body); }
    QString label(const HelpCategory& category) const { return t(category.labelKey(), category.label); }
    QString typeLabel(HelpArticleType type) const;

private:
    AppTranslations texts_;
};

// The icon of an article type: an open book, a route, a wrench, a checklist.
AppIcon helpArticleTypeIcon(HelpArticleType type);

} // namespace dovrenta
