#pragma once

#include "core/state/future_provider.h"
#include "core/state/providers.h"
#include "features/catalogue/data/catalogue_settings_models.h"

#include <QCoroTask>

#include <memory>
#include <optional>

namespace dovrenta {

class ApiClient;

// The kitchens and the category routing, kept on the service only: every
// call goes out at once (nothing is stored or queued) and reports its
// failure through the API client.
class CatalogueSettingsRepository : public std::enable_shared_from_this<CatalogueSettingsRepository> {
public:
    explicit CatalogueSettingsRepository(std::shared_ptr<ApiClient> api);

    // GET "/kitchens".
    QCoro::Task<QList<ManagedKitchen>> listKitchens();
    // GET "/catalog/categories" with inactive ones and their subcategories.
    QCoro::Task<QList<ManagedCatalogCategory>> listCategories();
    // Both lists, fetched at the same time.
    QCoro::Task<CatalogueSettingsData> load();

    // POST "/kitchens" without an id, PATCH "/kitchens/<id>" with one.
    QCoro::Task<> saveKitchen(Json body, std::optional<QString> id);
    // POST "/catalog/categories" or PATCH "/catalog/categories/<id>".
    QCoro::Task<> saveCategory(
        std::optional<QString> id, QString name, std::optional<QString> kitchenId, bool isActive);
    // POST "/catalog/categories/<categoryId>/subcategories" or PATCH
    // "/catalog/subcategories/<id>"; no kitchen id: the category's kitchen.
    QCoro::Task<> saveSubcategory(QString categoryId, std::optional<QString> id, QString name,
        std::optional<QString> kitchenId, bool isActive);

private:
    QCoro::Task<> send(QString path, std::optional<QString> id, Json body);

    std::shared_ptr<ApiClient> api_;
};

extern const Provider<std::shared_ptr<CatalogueSettingsRepository>> catalogueSettingsRepositoryProvider;
// The categories and kitchens of the routing and kitchen settings and the
// item form's subcategories; fetched again when invalidated after a save.
extern const FutureProvider<CatalogueSettingsData> catalogueSettingsProvider;

} // namespace dovrenta
