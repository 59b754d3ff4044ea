#pragma once

#include "core/state/providers.h"
#include "features/help/data/help_docs_catalog.h"

#include <QCoroTask>

#include <memory>
#include <optional>

namespace dovrenta {

class ApiClient;
class LocalDatabase;

// The help documents of a language: asked of the service with the version of
// the copy kept in the settings table, which the service answers without data
// while that copy is current. Service failures fall back on the kept copy,
// then on the built-in catalogue of the language; only the local store fails.
class HelpDocsRepository : public std::enable_shared_from_this<HelpDocsRepository> {
public:
    static constexpr char cacheKeyPrefix[] = "help_docs_catalog_";

    // Always made with std::make_shared: calls under way keep it alive.
    HelpDocsRepository(std::shared_ptr<LocalDatabase> database, std::shared_ptr<ApiClient> api);

    QCoro::Task<HelpDocsCatalog> fetchCatalog(QString localeCode) const;

private:
    QCoro::Task<std::optional<HelpDocsCatalog>> readCached(QString localeCode) const;
    QCoro::Task<> cache(HelpDocsCatalog catalog) const;

    std::shared_ptr<LocalDatabase> database_;
    std::shared_ptr<ApiClient> api_;
};

extern const Provider<std::shared_ptr<HelpDocsRepository>> helpDocsRepositoryProvider;
// The catalogue of the selected language; runs again when the language
// changes and when it is invalidated (the help's and the page's Refresh).
extern const FutureProvider<HelpDocsCatalog> helpDocsCatalogProvider;

} // namespace dovrenta
