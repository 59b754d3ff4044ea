/*
 * Carries out each settings change in the same order: check the user's access, call the
 * repository, wait for its answer, then invalidate the providers that hold the old data. A failure
 * thrown by the check or the request ends the coroutine before the invalidation, so what is shown
 * stays as it was. The container is held by reference across the wait and must outlive the
 * returned task.
 */
#include "features/settings/application/settings_saves.h"

#include "core/api/app_api_exception.h"
#include "core/security/app_access.h"
#include "features/auth/application/auth_controller.h"
#include "features/payments/data/payment_settings_repository.h"
#include "features/pos/data/pos_repository.h"
#include "features/settings/data/role_permissions.h"
#include "shared/router/route_names.h"

namespace dovrenta::settings_saves {

namespace {

// Being signed out counts as having no access. The exception thrown by the refusal is all that
// stops the caller, so this has to run before the repository is asked for anything. The callers
// are coroutines, so the exception reaches whoever awaits their task.
void requireAccess(ProviderContainer& container, const QString& routeName)
{
    const std::optional<AppUser> user = container.read(authControllerProvider);
    if (!user || !AppAccess::canOpenRoute(*user, routeName)) {
        refuseWithoutPermission();
    }
}

// The area list and the POS bootstrap are separate providers; dropping just one would leave the
// other showing the old layout.
void refreshLayout(ProviderContainer& container)
{
    container.invalidate(diningAreasProvider);
    container.invalidate(posBootstrapProvider);
}

} // namespace

QCoro::Task<> saveStoreConfig(ProviderContainer& container, StoreConfigChange change)
{
    requireAccess(container, RouteNames::settingsStore);
    // The pointer read from the container lasts only for this statement; update holds its own
    // reference to the repository while the request runs.
    auto saving = container.read(storeConfigRepositoryProvider)->update(std::move(change));
    // The config that update returns is dropped; the invalidation below makes the provider load it
    // again.
    co_await std::move(saving);
    container.invalidate(storeConfigProvider);
}

QCoro::Task<std::optional<QString>> uploadInvoiceLogo(ProviderContainer& container, QString filePath)
{
    requireAccess(container, RouteNames::settingsStore);
    auto uploading = container.read(storeConfigRepositoryProvider)->uploadInvoiceLogo(std::move(filePath));
    std::optional<QString> url = co_await std::move(uploading);
    // Without an address there is nothing new to load, so the provider is left alone and the
    // caller gets the empty result.
    if (url) {
        container.invalidate(storeConfigProvider);
    }
    co_return url;
}

QCoro::Task<> saveStoreUpi(
    ProviderContainer& container, std::optional<QString> upiId, std::optional<QString> payeeName)
{
    requireAccess(container, RouteNames::settingsUpi);
    // Both texts are parameters taken by value, so they live in the coroutine's frame until the
    // save has finished.
    auto saving = container.read(paymentSettingsRepositoryProvider)->updateStore(upiId, payeeName);
    co_await std::move(saving);
    // Payment settings are held by two providers, and both are dropped once the save is through.
    container.invalidate(paymentSettingsProvider);
    container.invalidate(servicePaymentSettingsProvider);
}

QCoro::Task<> saveDiningArea(ProviderContainer& container, DiningAreaDraft area)
{
    requireAccess(container, RouteNames::settingsLayouts);
    auto saving = container.read(diningLayoutRepositoryProvider)->saveArea(std::move(area));
    co_await std::move(saving);
    refreshLayout(container);
}

QCoro::Task<> saveDiningTable(ProviderContainer& container, DiningTableDraft table)
{
    // Tables are guarded by the same route as areas, so whoever may edit one may edit the other.
    requireAccess(container, RouteNames::settingsLayouts);
    auto saving = container.read(diningLayoutRepositoryProvider)->saveTable(std::move(table));
    co_await std::move(saving);
    refreshLayout(container);
}

QCoro::Task<> setRolePermission(ProviderContainer& container, QString slug, QString key, bool allowed)
{
    requireAccess(container, RouteNames::settingsRoles);
    // Exactly one key goes into the change, so the request says nothing about the role's other
    // permissions.
    auto saving = container.read(rolePermissionsRepositoryProvider)
                      ->updateRolePermissions(std::move(slug), { { std::move(key), allowed } });
    co_await std::move(saving);
    container.invalidate(rolePermissionsProvider);
}

QCoro::Task<> resetRolePermissions(ProviderContainer& container, QString slug)
{
    requireAccess(container, RouteNames::settingsRoles);
    auto resetting = container.read(rolePermissionsRepositoryProvider)->resetRolePermissions(std::move(slug));
    co_await std::move(resetting);
    // The reset's answer carries nothing back to here, so the role's remaining permissions become
    // known through a new fetch.
    container.invalidate(rolePermissionsProvider);
}

QCoro::Task<> createRole(ProviderContainer& container, QString name, std::optional<QString> description)
{
    requireAccess(container, RouteNames::settingsRoles);
    // A blank description need not be filtered here, as the repository's createRole leaves it out
    // of the request.
    auto creating = container.read(rolePermissionsRepositoryProvider)
                        ->createRole(std::move(name), std::move(description));
    co_await std::move(creating);
    container.invalidate(rolePermissionsProvider);
}

} // namespace dovrenta::settings_saves
