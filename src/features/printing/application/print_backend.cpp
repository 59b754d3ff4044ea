#include "features/printing/application/print_backend.h"

#include <QBuffer>
#include <QPdfWriter>

#include <algorithm>

namespace dovrenta {

QCoro::Task<QList<PrinterInfo>> availablePrinters(PrintBackend& backend)
{
    if (!backend.canListPrinters()) {
        co_return QList<PrinterInfo>();
    }
    auto listing = backend.listPrinters();
    QList<PrinterInfo> printers = co_await std::move(listing);
    std::ranges::stable_sort(printers, [](const PrinterInfo& a, const PrinterInfo& b) {
        if (a.isDefault != b.isDefault) {
            return a.isDefault;
        }
        return a.name < b.name;
    });
    printers.removeIf([](const PrinterInfo& printer) { return !printer.isAvailable; });
    co_return printers;
}

QByteArray renderPdf(const PrintJob& job)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setTitle(job.name);
        writer.setCreator(QStringLiteral("Dovrenta"));
        writer.setPageLayout(job.pageLayout);
        job.paint(writer);
    }
    return bytes;
}

} // namespace dovrenta
