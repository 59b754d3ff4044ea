#pragma once

#include "core/utils/json.h"
#include "multipart_form.h"
#include "sandbox_store.h"

#include <QHash>
#include <QString>

namespace dovrenta::sandbox {

// What one restaurant's endpoints list and change, in the service's own JSON
// form: orders (seeded from the store), customers with their locations, and
// expenses. Staff come from the store. The orders of the POS are kept with its
// tickets and bills (pos_store.h) and are listed with these; every order of
// the restaurant, wherever it was taken, has a number of the same series.
struct TenantRecords {
    Json orders = Json::array();
    Json customers = Json::array();
    Json customerLocations = Json::array();
    Json expenses = Json::array();
    // The highest order number given so far.
    qint64 lastOrderNumber = 0;

    // The number of the next order: "POS-" and six digits.
    std::string nextOrderNumber();
};

// The records of every restaurant, made on first use and kept in memory for the run.
class SandboxRecords {
public:
    TenantRecords& of(const SandboxTenant& tenant);

    // How many items a page of a paged list holds.
    int pageSize() const { return pageSize_; }
    void setPageSize(int size) { pageSize_ = size; }

    // The uploaded parcel and proof photos by file name (a new UUID each),
    // with their content type.
    QHash<QString, FormFile>& photos() { return photos_; }

private:
    QHash<QString, TenantRecords> records_;
    QHash<QString, FormFile> photos_;
    int pageSize_ = 20;
};

} // namespace dovrenta::sandbox
