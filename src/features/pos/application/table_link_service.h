#pragma once

#include "features/pos/data/pos_records.h"
#include "features/printing/application/print_backend.h"

#include <QCoroTask>

#include <memory>

namespace dovrenta {

// The link of a dining table, which opens the table's details in the
// application, and the printed page with its QR code.
class TableLinkService {
public:
    // Over the table launcher base address of the build.
    TableLinkService();
    explicit TableLinkService(QString launcherBaseUrl);

    // The base's scheme, host and non-default port, then "/open/tables/" and
    // the percent-encoded id; the base's own path is not kept.
    QString tableLauncherUrl(const QString& tableId) const;

    // The table's QR page as a print job named "table-<name>-qr".
    PrintJob tableQrJob(const std::optional<DiningArea>& area, const DiningTable& table) const;
    // Opens the system print dialog with the table's QR page; true when printed.
    QCoro::Task<bool> printTableQr(
        std::shared_ptr<PrintBackend> backend, std::optional<DiningArea> area, DiningTable table) const;

private:
    QString launcherBaseUrl_;
};

} // namespace dovrenta
