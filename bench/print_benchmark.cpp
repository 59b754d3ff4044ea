// Rendering a receipt to PDF bytes, as a print or its preview does each time.
#include "features/printing/application/print_backend.h"
#include "features/printing/application/print_documents.h"

#include <QGuiApplication>
#include <QPagedPaintDevice>

#include <benchmark/benchmark.h>

namespace {

using namespace dovrenta;

// Builds one bill of numbered items in memory and times turning it into the bytes of an 80 mm PDF.
// The bill, the store and the print job are made once, ahead of the timed loop, so an iteration
// covers renderPdf alone, which gets the page layout and the paint callback through the job.
PosBill billOfLines(int count)
{
    PosOrder order { .orderNumber = QStringLiteral("ORD-1042"), .customerName = QStringLiteral("Anu") };
    for (int line = 0; line < count; ++line) {
        order.items.append(PosCartItem { .name = QStringLiteral("Item %1 with a longer name").arg(line),
            .portionName = QStringLiteral("Half"),
            .unitPrice = 120.5 + line,
            .quantity = 1 + line % 3,
            .divisionCount = line % 5 == 0 ? 2 : 1 });
    }
    return PosBill { .billNumber = QStringLiteral("INV-1042"),
        .grandTotal = 5000,
        .paidTotal = 5000,
        .order = order,
        .subtotal = 4800,
        .taxTotal = 200,
        .publicUrl = QStringLiteral("https://dovrenta.app/b/2f9c1e5a") };
}

void receiptTo80mmPdf(benchmark::State& state)
{
    const PosBill bill = billOfLines(30);
    const StoreConfig store { .storeName = QStringLiteral("Kayal Kitchen"),
        .storeAddress = QStringLiteral("MG Road, Kochi") };
    // The paint callback holds bill and store by reference, so both must outlive the job.
    const PrintJob job { .name = bill.billNumber,
        .pageLayout = receiptPageLayout(ReceiptPrintSize::mm80, bill, store),
        .paint
        = [&](QPagedPaintDevice& device) { paintReceipt(device, ReceiptPrintSize::mm80, bill, store); } };
    std::size_t bytes = 0;
    for (auto _ : state) {
        const QByteArray pdf = renderPdf(job);
        bytes = std::size_t(pdf.size());
        benchmark::DoNotOptimize(pdf.constData());
    }
    state.counters["pdf_bytes"] = double(bytes);
}
BENCHMARK(receiptTo80mmPdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while the application object is constructed, so this has to
    // come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
