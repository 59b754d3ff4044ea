// The catalogue listing with 300 items whose pictures are 6000 x 4000 JPEG
// photos, copies in the restaurant's media folder (six distinct photos, each
// item naming its own file): the table of the listing in a 1280 x 900 window
// (offscreen), scrolled a page at a time until every thumbnail has arrived.
// Reported: the time to the first paint with placeholders, the longest the
// UI thread was kept from its event loop while pictures loaded (the goal is
// one frame, 16 ms), the UI thread's CPU time per picture, and the resident
// memory that the loaded thumbnails added (the goal is under 100 MB).
#include "app/theme/app_theme.h"
#include "core/api/http_client.h"
#include "features/catalogue/presentation/catalog_image_cache.h"
#include "features/catalogue/presentation/catalogue_entries_model.h"
#include "features/catalogue/presentation/catalogue_entry_delegate.h"
#include "features/catalogue/presentation/item_image_folder.h"
#include "offscreen_main.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

using namespace dovrenta;

constexpr int itemCount = 300;
constexpr int photoCount = 6;
constexpr QSize photoSize(6000, 4000);

double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024;
        }
    }
    return 0;
}

double threadCpuMilliseconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Six photos with detail everywhere (a JPEG of one colour decodes faster
// than a photo), and one link per item to them in the media folder.
QStringList writePictures(const QString& photos, const ItemImageFolder& media)
{
    QDir().mkpath(photos);
    QDir().mkpath(media.folder());
    QStringList originals;
    for (int photo = 0; photo < photoCount; ++photo) {
        QImage image(photoSize, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, photoSize.width(), photoSize.height());
        gradient.setColorAt(0, QColor::fromHsv(photo * 50, 200, 230));
        gradient.setColorAt(1, QColor::fromHsv(photo * 50 + 120, 160, 90));
        painter.fillRect(image.rect(), gradient);
        for (int line = 0; line < 4000; ++line) {
            painter.setPen(QColor::fromHsv((line * 37 + photo * 11) % 360, 180, 200));
            painter.drawLine((line * 97) % photoSize.width(), (line * 53) % photoSize.height(),
                (line * 211) % photoSize.width(), (line * 149) % photoSize.height());
        }
        painter.end();
        originals.append(QDir(photos).filePath(QStringLiteral("photo-%1.jpg").arg(photo)));
        image.save(originals.back(), "jpg", 85);
    }
    QStringList pictures;
    for (int item = 0; item < itemCount; ++item) {
        pictures.append(QDir(media.folder()).filePath(QStringLiteral("item-%1.jpg").arg(item)));
        QFile::link(originals[item % photoCount], pictures.back());
    }
    return pictures;
}

QList<CatalogueProductEntry> entriesFor(const QStringList& pictures)
{
    CatalogCategory category;
    category.id = QStringLiteral("starters");
    category.name = QStringLiteral("Starters");
    QList<CatalogueProductEntry> entries;
    for (int item = 0; item < itemCount; ++item) {
        CatalogItem entry;
        entry.id = QStringLiteral("item-%1").arg(item);
        entry.name = QStringLiteral("Menu item %1").arg(item);
        entry.categoryId = category.id;
        entry.price = 100 + item;
        entry.localImagePath = pictures[item];
        entries.append({ entry, category });
    }
    return entries;
}

int run(int)
{
    AppTheme(ThemeBrightness::light).apply(*qApp);
    QTemporaryDir home;
    const auto media = std::make_shared<ItemImageFolder>(home.filePath(QStringLiteral("media/items")));
    const QStringList pictures = writePictures(home.filePath(QStringLiteral("photos")), *media);
    const auto cache
        = std::make_shared<CatalogImageCache>(std::make_shared<HttpClient>(HttpClientSettings {}), media);

    CatalogueEntriesModel model(cache, false);
    QTableView view;
    view.setModel(&model);
    view.setItemDelegateForColumn(CatalogueEntriesModel::product,
        new CatalogueEntryDelegate(CatalogueEntryDelegate::Mode::tableCell, false, cache, &view));
    view.verticalHeader()->hide();
    view.verticalHeader()->setDefaultSectionSize(CatalogueEntryDelegate::tableRowHeight);
    view.horizontalHeader()->setSectionResizeMode(CatalogueEntriesModel::product, QHeaderView::Stretch);
    view.resize(1280, 900);
    view.show();
    QCoreApplication::processEvents();
    const double baseline = residentMegabytes();

    int loaded = 0;
    QObject::connect(cache.get(), &CatalogImageCache::loaded, [&] { ++loaded; });
    const QList<CatalogueProductEntry> entries = entriesFor(pictures);
    const double firstPaint = bench::millisecondsOf([&] {
        model.setEntries(entries);
        view.viewport()->repaint();
    });

    // The UI thread's longest absence from its event loop: the gaps of a
    // timer that asks to run every millisecond.
    double longestStall = 0;
    QElapsedTimer beat;
    beat.start();
    QTimer heartbeat;
    heartbeat.setInterval(1);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        longestStall = std::max(longestStall, double(beat.nsecsElapsed()) / 1e6 - 1);
        beat.restart();
    });
    heartbeat.start();
    const double cpuBefore = threadCpuMilliseconds();
    QElapsedTimer wall;
    wall.start();
    const int rowsPerPage = view.viewport()->height() / CatalogueEntryDelegate::tableRowHeight;
    for (int top = 0; top < itemCount; top += rowsPerPage) {
        view.scrollTo(model.index(top, 0), QAbstractItemView::PositionAtTop);
        const int wanted = std::min(itemCount, top + rowsPerPage);
        while (loaded < wanted && wall.elapsed() < 600000) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
    }
    heartbeat.stop();
    const double cpu = threadCpuMilliseconds() - cpuBefore;
    const double loadedResident = residentMegabytes();

    std::printf("Catalogue listing, %d items, pictures %dx%d JPEG (%d distinct)\n", itemCount,
        photoSize.width(), photoSize.height(), photoCount);
    bench::report("first paint with placeholders", firstPaint);
    bench::report("longest UI-thread stall while pictures load", longestStall);
    bench::report("UI-thread CPU time per picture", cpu / std::max(loaded, 1));
    bench::report("all thumbnails loaded after (wall)", double(wall.elapsed()));
    std::printf("%-58s %9d\n", "pictures loaded", loaded);
    std::printf("%-58s %9.1f MB\n", "resident memory, placeholders shown", baseline);
    std::printf("%-58s %9.1f MB\n", "resident memory, every thumbnail loaded", loadedResident);
    std::printf("%-58s %9.1f MB\n", "added by the pictures", loadedResident - baseline);
    std::printf(
        "%-58s %9.1f MB\n", "thumbnails kept by the cache", double(cache->cachedBytes()) / (1024 * 1024));
    return loaded == itemCount ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    return dovrenta::bench::runOffscreen(argc, argv, &run);
}
