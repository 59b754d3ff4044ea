/*
 * Derives a restaurant's picture folder from its id and provides the matching PhotoFolder, with an
 * empty path when there is no folder.
 */
#include "features/catalogue/presentation/item_image_folder.h"

#include "core/storage/application_support_folder.h"
#include "features/tenant/application/tenant_controller.h"

#include <QUuid>

namespace dovrenta {

QString itemImageFolderPath(const QString& tenantId)
{
    const QUuid uuid(tenantId);
    // QUuid also accepts other spellings, such as one in braces; comparing the round trip rejects
    // them. Letter case is ignored, so an id in capitals leads to the same lower-case folder.
    if (uuid.isNull() || uuid.toString(QUuid::WithoutBraces) != tenantId.toLower()) {
        return {};
    }
    return applicationSupportFolder() + u"/tenants/" + uuid.toString(QUuid::WithoutBraces) + u"/media/items";
}

const Provider<std::shared_ptr<PhotoFolder>> itemImageFolderProvider { "itemImageFolderProvider",
    [](Ref& ref) {
        // Selecting only the id avoids a new folder object when other tenant data changes.
        const auto tenantId = ref.watch(tenantControllerProvider.select(
            [](const TenantState& tenant) { return tenant ? std::optional(tenant->id()) : std::nullopt; }));
        QString folder;
        try {
            folder = tenantId ? itemImageFolderPath(*tenantId) : QString();
        } catch (const PlatformFolderError&) {
            // No folder on this platform: pictures cannot be picked.
        }
        return std::make_shared<PhotoFolder>(folder);
    } };

} // namespace dovrenta
