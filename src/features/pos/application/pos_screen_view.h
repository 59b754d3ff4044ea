#pragma once

#include "features/auth/data/app_user.h"
#include "features/catalogue/data/catalog_models.h"
#include "features/customers/data/customer.h"
#include "features/pos/application/pos_table_lock_controller.h"
#include "features/pos/data/pos_records.h"
#include "features/pos/data/store_config.h"
#include "features/printing/data/print_preferences.h"

#include <QList>

#include <optional>

namespace dovrenta {

struct PosState;

// What the signed-in user may do at the POS; all false when nobody is signed in.
struct PosPermissions {
    bool createBills = false; // pos.create_bill
    bool discardBills = false; // pos.discard_bill
    bool settleBills = false; // pos.settle_bill
    bool markTableForCleaning = false; // tables.change_status or tables.mark_cleaning
    bool freeTable = false; // tables.change_status or tables.mark_free

    static PosPermissions of(const std::optional<AppUser>& user);
    bool operator==(const PosPermissions&) const = default;
};

// Everything the POS panels draw besides the controller's own state: the
// providers' values read for one drawing and what follows from them.
struct PosScreenView {
    PosBootstrap bootstrap;
    PosTableLockState lockState;
    // The selected table's lock, if any.
    std::optional<PosTableLock> tableLock;
    // Eat-in and the selected table is held by another session.
    bool lockedByOther = false;
    // The lock of the selected table, which this installation owns, is not confirmed.
    bool lockSyncPending = false;
    // A bill is under review or the table is held elsewhere: no order entry.
    bool entryLocked = false;
    // The store's cleaning rule; false while the configuration is not loaded.
    bool requireTableCleaning = false;
    // The saved paper size of the bill printer, if any.
    std::optional<ReceiptPrintSize> billPrintSize;
    // The catalogue items the item field offers; empty while not loaded.
    QList<CatalogItem> catalogueItems;
    // The current copies of the selected customer, its locations and the saved location.
    std::optional<Customer> customer;
    QList<CustomerLocation> customerLocations;
    std::optional<CustomerLocation> savedLocation;
    PosPermissions permissions;
};

// What one drawing of the POS reads from the providers; a value that is not
// loaded (or failed) is none.
struct PosScreenSources {
    PosBootstrap bootstrap;
    PosTableLockState lockState;
    std::optional<StoreConfig> storeConfig;
    std::optional<PrintPreference> billPrint;
    std::optional<AppUser> user;
    std::optional<QList<CatalogSection>> catalogue;
    // The local customers.
    std::optional<QList<Customer>> customers;
    // The local locations of the selected customer.
    std::optional<QList<CustomerLocation>> customerLocations;
};

// The view of `state` over `sources`: the current copies of the selected
// customer and location, the table's lock and what follows from them.
PosScreenView buildPosScreenView(const PosState& state, const PosScreenSources& sources);

} // namespace dovrenta
