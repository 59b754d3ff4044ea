#pragma once

#include "features/printing/application/print_backend.h"

#include <QCoroTimer>
#include <QStringList>
#include <QTimer>

#include <stdexcept>

namespace dovrenta::test {

// A printing service that records what it is asked and keeps the PDF of the
// last job it was given.
class FakePrintBackend : public PrintBackend {
public:
    bool canList = true;
    QList<PrinterInfo> printers;
    bool dialogPrints = true;
    bool directFails = false;
    // Listing answers from the event loop, as the system's printing service does.
    bool listsLater = false;

    QStringList calls; // "dialog <job>" or "direct <printer> <job>"
    QByteArray lastPdf;
    QPageLayout lastLayout;

    bool canListPrinters() const override { return canList; }
    // A copy: GCC 12 moves a member named in co_return.
    QCoro::Task<QList<PrinterInfo>> listPrinters() override
    {
        if (listsLater) {
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(1);
            co_await timer;
        }
        co_return QList<PrinterInfo>(printers);
    }
    QCoro::Task<bool> printDirect(QString printerUrl, PrintJob job) override
    {
        calls.append(QStringLiteral("direct %1 %2").arg(printerUrl, job.name));
        if (directFails) {
            throw std::runtime_error("printer refused the job");
        }
        keep(job);
        co_return true;
    }
    QCoro::Task<bool> printWithDialog(PrintJob job) override
    {
        calls.append(u"dialog " + job.name);
        keep(job);
        co_return dialogPrints;
    }

private:
    void keep(const PrintJob& job)
    {
        lastPdf = renderPdf(job);
        lastLayout = job.pageLayout;
    }
};

} // namespace dovrenta::test
