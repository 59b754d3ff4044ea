#pragma once

#include "features/help/data/help_docs_catalog.h"

#include <functional>
#include <optional>

namespace dovrenta {

// The text to show for a translation key, given the catalogue's own text.
using HelpTranslate = std::function<QString(const QString& key, const QString& fallback)>;

struct HelpSearchResult {
    HelpArticle article;
    double score = 0;
};

// Lower case; whitespace, and every other character below 128 but a-z, 0-9,
// "-" and "/", as blanks; characters from 128 up kept; blanks collapsed and
// trimmed.
QString normalizeHelpText(const QString& text);

// The articles of `categoryId` ("all" for every category) ranked for the
// screen `currentRouteName` and the typed `query`, best first; ties in the
// order of their translated titles. Articles that match no word of a
// non-empty query are left out.
QList<HelpSearchResult> searchHelpArticles(const QList<HelpArticle>& articles,
    const QList<HelpCategory>& categories, const QString& categoryId,
    const std::optional<QString>& currentRouteName, const QString& query,
    std::optional<int> limit = std::nullopt, const HelpTranslate& translate = {});

} // namespace dovrenta
