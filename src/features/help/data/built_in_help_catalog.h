#pragma once

#include "features/help/data/help_docs_catalog.h"

namespace dovrenta {

// The version of the built-in catalogue.
inline constexpr char builtInHelpVersion[] = "fallback";
// The id of the built-in article that says the help documents are syncing.
inline constexpr char helpDocsOfflineArticleId[] = "help-docs-offline";

// The catalogue that ships with the application, in `localeCode` (its texts
// from the built-in texts of that language, English where it has none): the
// article that says the help documents are syncing, and one article for each
// screen, related to the routes that show it. Its version is "fallback".
HelpDocsCatalog builtInHelpCatalog(const QString& localeCode);

} // namespace dovrenta
