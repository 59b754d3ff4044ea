#pragma once

#include "features/auth/data/app_user.h"
#include "features/help/data/help_docs_catalog.h"

#include <optional>

namespace dovrenta {

// Hides the help that leads to screens the signed-in user may not open. A
// route passes when the user may open it (AppAccess::canOpenRoute); with
// nobody signed in no named route passes, so only what names no screen is
// shown.
class HelpAccessFilter {
public:
    HelpAccessFilter(HelpDocsCatalog catalog, std::optional<AppUser> user);

    // The catalogue as this user may see it: the articles shown, and the
    // categories that keep at least one of them.
    HelpDocsCatalog visibleCatalog() const;

    // An article without related routes is shown; else one of them must pass.
    bool canShowArticle(const HelpArticle& article) const;
    bool canShowStep(const HelpTutorialStep& step) const;
    bool canShowAction(const HelpRelatedAction& action) const;
    // Whether a signed-in user misses part of the article: a related route,
    // a step or an action that does not pass.
    bool hasLimitedAccess(const HelpArticle& article) const;

private:
    bool passes(const std::optional<QString>& routeName) const;

    HelpDocsCatalog catalog_;
    std::optional<AppUser> user_;
};

} // namespace dovrenta
