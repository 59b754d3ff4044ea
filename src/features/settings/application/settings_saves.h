#pragma once

#include "core/state/providers.h"
#include "features/settings/data/dining_layout_repository.h"
#include "features/settings/data/store_config_repository.h"

#include <QCoroTask>

namespace dovrenta {

// The changes of the settings tabs. Each first checks that the signed-in
// user may open the settings route the change belongs to (the service checks
// again), then sends the change and invalidates what shows it. A refusal is
// shown as an error and thrown as an AppApiException of code 211.
namespace settings_saves {

QCoro::Task<> saveStoreConfig(ProviderContainer& container, StoreConfigChange change);
// The uploaded logo's address, or none when the service names none.
QCoro::Task<std::optional<QString>> uploadInvoiceLogo(ProviderContainer& container, QString filePath);
QCoro::Task<> saveStoreUpi(
    ProviderContainer& container, std::optional<QString> upiId, std::optional<QString> payeeName);

// Both also make the POS load its layout again.
QCoro::Task<> saveDiningArea(ProviderContainer& container, DiningAreaDraft area);
QCoro::Task<> saveDiningTable(ProviderContainer& container, DiningTableDraft table);

QCoro::Task<> setRolePermission(ProviderContainer& container, QString slug, QString key, bool allowed);
QCoro::Task<> resetRolePermissions(ProviderContainer& container, QString slug);
QCoro::Task<> createRole(ProviderContainer& container, QString name, std::optional<QString> description);

} // namespace settings_saves

} // namespace dovrenta
