#pragma once

#include "core/state/providers.h"

#include <QString>

#include <optional>

namespace dovrenta {

// What the help remembers for the whole run: the search, the category chip,
// the article shown, the screen it was opened for, and whether it was put
// aside (the floating button then brings it back).
struct HelpDocsSession {
    bool isMinimized = false;
    QString query;
    QString categoryId = QStringLiteral("all");
    std::optional<QString> selectedArticleId;
    std::optional<QString> currentTitle = QStringLiteral("Help Docs");
    std::optional<QString> currentRouteName;

    bool operator==(const HelpDocsSession&) const = default;
};

// The notifier of the help session. It closes when the signed-in user signs
// out, so that no help minimised by one user stays over the sign-in screens.
class HelpDocsSessionController : public Notifier<HelpDocsSession> {
public:
    HelpDocsSession build() override;

    // Opens the help for a screen: not minimised, the screen's route (none
    // when blank) and title. Unless restoring, the article is chosen afresh:
    // the best built-in article for that route, the query and the category.
    void openForContext(
        bool restore, const std::optional<QString>& routeName, const std::optional<QString>& title);
    void setQuery(const QString& query);
    void setCategory(const QString& categoryId);
    void selectArticle(const QString& articleId);
    void minimize();
    void close();
};

extern const NotifierProvider<HelpDocsSessionController> helpDocsSessionProvider;

} // namespace dovrenta
