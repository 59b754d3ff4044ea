// Start-up of the real program: the time from starting the process to the
// X11 map of its first window, and its resident memory 6 s after the start,
// beside the same figures of a bare Qt Widgets window (bench_bare_window).
// The two programs start in turn, each with fresh home and XDG folders, on
// the X server of DISPLAY, or on an Xvfb started here when DISPLAY is unset.
//   build/release/bin/bench_startup [rounds]
#include "bench_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>

#include <poll.h>

#include <memory>
#include <optional>

namespace dovrenta {
namespace {

// Starts two programs in turn and measures each from the outside. One X connection watches the
// root window for the whole run; for each start its old events are dropped, the process is
// launched, the first map event stops the clock, and the resident set is read from /proc before
// the process is killed. The watcher cannot tell whose window was mapped, so starts must never
// overlap, and another client mapping a window on a shared display would be counted too. A single
// failed start ends the run with status 1. This delay counts from the process start, not from the
// map.
constexpr int memoryAfterMs = 6000;

// An Xvfb of our own on a free display, for as long as it lives.
class VirtualDisplay {
public:
    // Tries displays 91 to 119 and skips those whose socket file exists. A server that exits
    // early, or shows no socket within 100 waits of 50 ms (5 s), is killed and the next number is
    // tried. Without an Xvfb program every number fails and the result is false.
    bool start()
    {
        for (int display = 91; display < 120; ++display) {
            if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display))) {
                continue;
            }
            name_ = QStringLiteral(":%1").arg(display);
            server_.start(QStringLiteral("Xvfb"),
                { name_, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1920x1080x24"),
                    QStringLiteral("-nolisten"), QStringLiteral("tcp") });
            server_.waitForStarted();
            for (int wait = 0; wait < 100 && server_.state() == QProcess::Running; ++wait) {
                // A started process does not yet accept clients; the socket file is the sign that
                // the display can be connected to.
                if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display))) {
                    return true;
                }
                QThread::msleep(50);
            }
            server_.kill();
            server_.waitForFinished();
        }
        return false;
    }
    ~VirtualDisplay()
    {
        // Asks the server to end by itself first; if it still runs after 3 s, the destructor of
        // QProcess kills it.
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            server_.waitForFinished(3000);
        }
    }
    const QString& name() const { return name_; }

private:
    QProcess server_;
    QString name_;
};

// Watches the root window for the map of any top-level window.
class MapWatcher {
public:
    explicit MapWatcher(const QByteArray& display)
        : connection_(xcb_connect(display.constData(), nullptr))
    {
        // xcb_connect returns a connection object even on failure, and it must still be
        // disconnected. root_ then stays 0, which is what isValid tests.
        if (xcb_connection_has_error(connection_)) {
            return;
        }
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        // Selected on the root, this mask reports maps of its direct children, the top-level
        // windows.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        // xcb buffers requests; without the flush the selection might not reach the server before
        // the first program maps its window.
        xcb_flush(connection_);
    }
    ~MapWatcher() { xcb_disconnect(connection_); }
    // A copy would disconnect the same connection twice.
    MapWatcher(const MapWatcher&) = delete;
    MapWatcher& operator=(const MapWatcher&) = delete;

    bool isValid() const { return root_ != 0; }

    // Drops the events seen so far.
    void clear()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            std::free(event);
        }
    }

    // Waits up to `timeoutMs` for a map; true when one came.
    bool waitForMap(int timeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            // Events xcb has already read into its own queue do not make the socket readable, so
            // the queue is emptied before each poll.
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                // The top bit marks events sent by another client; without the mask, such a map
                // (19 + 128 = 147) would not match 19.
                const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
                std::free(event);
                if (mapped) {
                    return true;
                }
            }
            pollfd descriptor { xcb_get_file_descriptor(connection_), POLLIN, 0 };
            ::poll(&descriptor, 1, int(timeoutMs - timer.elapsed()));
        }
        return false;
    }

private:
    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
};

// The resident set of a process, in megabytes; none once it is gone.
std::optional<double> residentMegabytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The value is in kB: "VmRSS: 51200 kB" gives 51200 / 1024 = 50. A process that has exited
        // but is not yet reaped still has a status file, without this line, and so yields none.
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
        }
    }
    return std::nullopt;
}

struct StartFigures {
    double mapMs = 0;
    double residentMb = 0;
};

// Starts `program` with fresh folders, waits for its window, and ends it.
std::optional<StartFigures> measureStart(const QString& program, const QString& display, MapWatcher& watcher)
{
    // Declared before the process, so the folder is removed only after the process object is gone.
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("HOME"), home.path());
    for (const char* folder :
        { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR" }) {
        const QString path = home.filePath(QString::fromLatin1(folder));
        QDir().mkpath(path);
        // A runtime directory must be accessible to its owner alone, while mkpath follows the
        // umask.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        environment.insert(QString::fromLatin1(folder), path);
    }
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    // A map left over from the previous program would otherwise end the wait at once.
    watcher.clear();
    QElapsedTimer timer;
    timer.start();
    process.start(program, {});
    if (!process.waitForStarted(5000) || !watcher.waitForMap(20000)) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    StartFigures figures;
    figures.mapMs = double(timer.nsecsElapsed()) / 1e6;
    // Sleeps for the rest of the 6 s: after a map at 400 ms, about 5600 ms. If the map came later
    // than that, the difference is negative, and msleep takes an unsigned value, hence the floor
    // of 0.
    QThread::msleep(std::max<qint64>(0, memoryAfterMs - timer.elapsed()));
    const std::optional<double> resident = residentMegabytes(process.processId());
    process.kill();
    process.waitForFinished();
    if (!resident) {
        return std::nullopt;
    }
    figures.residentMb = *resident;
    return figures;
}

int run(int rounds)
{
    // Declared before the watcher, so the watcher disconnects before the server is ended.
    std::unique_ptr<VirtualDisplay> xvfb;
    QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty()) {
        xvfb = std::make_unique<VirtualDisplay>();
        if (!xvfb->start()) {
            std::fprintf(stderr, "no DISPLAY and no Xvfb could be started\n");
            return 1;
        }
        display = xvfb->name();
    }
    MapWatcher watcher(display.toLocal8Bit());
    if (!watcher.isValid()) {
        std::fprintf(stderr, "cannot reach the X server %s\n", qPrintable(display));
        return 1;
    }
    // Both programs are expected beside this one, in the same folder.
    const QString folder = QCoreApplication::applicationDirPath();
    const QString bare = folder + QStringLiteral("/bench_bare_window");
    const QString application = folder + QStringLiteral("/Dovrenta");

    bench::Samples samples;
    for (int round = 0; round < rounds; ++round) {
        // Alternating the programs within a round spreads any drift of the machine over both
        // medians.
        for (const auto& [name, program] : { std::pair { "bare", bare }, std::pair { "app", application } }) {
            const std::optional<StartFigures> figures = measureStart(program, display, watcher);
            if (!figures) {
                std::fprintf(stderr, "%s did not map a window or ended early\n", qPrintable(program));
                return 1;
            }
            samples.add(std::string(name) + " map", figures->mapMs);
            samples.add(std::string(name) + " memory", figures->residentMb);
        }
    }
    std::printf("start-up on X server %s, medians of %d interleaved rounds\n", qPrintable(display), rounds);
    bench::report("start to the map of the first window", samples.median("app map"),
        samples.median("bare map"), "bare window");
    std::printf("%-58s %9.1f MB   bare window %9.1f MB   ratio %5.2fx\n", "resident memory 6 s after start",
        samples.median("app memory"), samples.median("bare memory"),
        samples.median("app memory") / samples.median("bare memory"));
    return 0;
}

} // namespace
} // namespace dovrenta

int main(int argc, char** argv)
{
    // applicationDirPath needs an application object; a core one is enough, as this process opens
    // no window itself.
    QCoreApplication application(argc, argv);
    return dovrenta::run(dovrenta::bench::roundsFrom(argc, argv));
}
