#include "features/printing/application/print_documents.h"
#include "features/printing/presentation/qt_print_backend.h"
#include "run_task.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

const QString queue = QStringLiteral("DovrentaTestPdf");

// A CUPS scheduler of the test's own, on a socket in a temporary folder, with
// one cups-pdf queue. Empty `skipReason` when it runs.
class PrivateCups {
public:
    PrivateCups()
    {
        const QString cupsd
            = QStandardPaths::findExecutable(QStringLiteral("cupsd"), { QStringLiteral("/usr/sbin") });
        const QString lpadmin
            = QStandardPaths::findExecutable(QStringLiteral("lpadmin"), { QStringLiteral("/usr/sbin") });
        if (cupsd.isEmpty() || lpadmin.isEmpty()
            || !QFile::exists(QStringLiteral("/usr/lib/cups/backend/cups-pdf"))) {
            skipReason
                = "CUPS or cups-pdf is not installed (Debian packages cups and printer-driver-cups-pdf; "
                  "scripts/install-deps installs them)";
            return;
        }
        if (!folder_.isValid()) {
            skipReason = "no temporary folder for the CUPS scheduler";
            return;
        }
        const QString root = folder_.path();
        for (const char* sub : { "spool", "cache", "state", "log", "ppd" }) {
            QDir(root).mkpath(QString::fromLatin1(sub));
        }
        socket_ = root + u"/cups.sock";
        write(u"cupsd.conf",
            QStringLiteral("Listen %1\nLogLevel warn\nWebInterface no\nBrowsing off\n"
                           "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n")
                .arg(socket_));
        write(u"cups-files.conf",
            QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nCacheDir %1/cache\nStateDir %1/state\n"
                           "TempDir %1/spool\nErrorLog %1/log/error_log\nAccessLog %1/log/access_log\n"
                           "PageLog %1/log/page_log\n")
                .arg(root));
        scheduler_.start(cupsd,
            { QStringLiteral("-f"), QStringLiteral("-c"), root + u"/cupsd.conf", QStringLiteral("-s"),
                root + u"/cups-files.conf" });
        if (!scheduler_.waitForStarted(5000) || !test::waitUntil([this] { return QFile::exists(socket_); })) {
            skipReason = "the CUPS scheduler cannot run here: " + log().toStdString();
            return;
        }
        QProcess admin;
        admin.start(lpadmin,
            { QStringLiteral("-h"), socket_, QStringLiteral("-p"), queue, QStringLiteral("-E"),
                QStringLiteral("-v"), QStringLiteral("cups-pdf:/"), QStringLiteral("-P"),
                QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd") });
        if (!admin.waitForFinished(20000) || admin.exitCode() != 0) {
            skipReason = "the cups-pdf queue cannot be added: " + admin.readAllStandardError().toStdString();
            return;
        }
        // libcups reads the server once, at its first use in the process.
        qputenv("CUPS_SERVER", socket_.toUtf8());
    }
    ~PrivateCups()
    {
        scheduler_.terminate();
        scheduler_.waitForFinished(5000);
    }

    // The jobs of the queue in `which` state ("completed", "all"), as lpstat lists them.
    QString jobs(const QString& which) const
    {
        QProcess lpstat;
        lpstat.start(QStringLiteral("lpstat"),
            { QStringLiteral("-h"), socket_, QStringLiteral("-W"), which, QStringLiteral("-o"), queue });
        lpstat.waitForFinished(10000);
        return QString::fromUtf8(lpstat.readAllStandardOutput());
    }

    QString log() const
    {
        QFile file(folder_.filePath(QStringLiteral("log/error_log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    std::string skipReason;

private:
    void write(QStringView name, const QString& text)
    {
        QFile file(folder_.filePath(name.toString()));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(text.toUtf8());
        }
    }

    // Straight under /tmp: the scheduler's filters run as another user, who
    // cannot pass through the test's own temporary folder.
    QTemporaryDir folder_ { QStringLiteral("/tmp/dovrenta-cups-XXXXXX") };
    QString socket_;
    QProcess scheduler_;
};

TEST(CupsPrintTest, ASavedCupsPrinterReceivesADirectJob)
{
    PrivateCups cups;
    if (!cups.skipReason.empty()) {
        GTEST_SKIP() << cups.skipReason;
    }
    QtPrintBackend backend(nullptr);
    const QList<PrinterInfo> printers = test::runTask(availablePrinters(backend));
    const auto listed = std::ranges::find(printers, queue, &PrinterInfo::url);
    ASSERT_NE(listed, printers.end()) << "the queue is not listed";

    // Its parts make its total: a receipt whose figures do not add up is not printed.
    const PosBill bill { .billNumber = QStringLiteral("INV-CUPS-1"), .grandTotal = 360, .subtotal = 360 };
    ReceiptPrintService service(std::make_shared<QtPrintBackend>(nullptr));
    const PrintPreference preference { .area = PrintArea::bill,
        .size = ReceiptPrintSize::mm80,
        .previewEnabled = false,
        .fallbackToDialog = false,
        .printerUrl = queue };
    EXPECT_EQ(test::runTask(service.printBill(bill, preference, std::nullopt)), PrintOutcome::printed);
    EXPECT_TRUE(test::waitUntil(
        [&] { return cups.jobs(QStringLiteral("completed")).contains(queue); }, std::chrono::seconds(30)))
        << "no completed job on the queue; its jobs: " << cups.jobs(QStringLiteral("all")).toStdString()
        << cups.log().toStdString();
}

} // namespace
} // namespace dovrenta
