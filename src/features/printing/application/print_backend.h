#pragma once

#include <QCoroTask>
#include <QList>
#include <QPageLayout>
#include <QString>

#include <functional>
#include <optional>

class QPagedPaintDevice;

namespace dovrenta {

// A printer as the platform's printing service names it.
struct PrinterInfo {
    QString url; // the platform's identifier
    QString name;
    std::optional<QString> model;
    std::optional<QString> location;
    bool isDefault = false;
    bool isAvailable = true;

    bool operator==(const PrinterInfo&) const = default;
};

// One document to print: its job name, the page it is laid out for (used in
// place of the printer's own paper settings) and what paints it. `paint`
// builds the document afresh on every call, on a device at 72 dots per inch
// whose page layout is `pageLayout`.
struct PrintJob {
    QString name;
    QPageLayout pageLayout;
    std::function<void(QPagedPaintDevice&)> paint;
};

// The platform's printing service.
class PrintBackend {
public:
    virtual ~PrintBackend() = default;

    // Whether this platform can list its printers.
    virtual bool canListPrinters() const = 0;
    virtual QCoro::Task<QList<PrinterInfo>> listPrinters() = 0;
    // Prints straight on the printer with identifier `printerUrl`; true when
    // the job was handed over. Throws when the printer refuses it.
    virtual QCoro::Task<bool> printDirect(QString printerUrl, PrintJob job) = 0;
    // Opens the system print dialog; true when the user printed.
    virtual QCoro::Task<bool> printWithDialog(PrintJob job) = 0;
};

// The printers a preference can name: none where the platform cannot list
// them; else the available ones, the default first, then by name.
QCoro::Task<QList<PrinterInfo>> availablePrinters(PrintBackend& backend);

// The job's document as PDF bytes.
QByteArray renderPdf(const PrintJob& job);

} // namespace dovrenta
