#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

namespace dovrenta {

// Appends lines to log files on a thread of its own, one after the other in
// the order they were handed over, so that callers never wait for the disk.
// A file is readable by its owner only and, before a line would take it past
// `rollOverBytes`, moves aside to "<file>.1", replacing the older one. A write
// that fails is reported to the debug output only.
//
// A file that another user owns is never written to. In a folder that others
// may write to (the shared temporary folder) a line goes only to a file with
// no other name that this user made: a link planted there is not followed, and
// whatever else stands at the path is left as it is.
//
// The thread starts with the first line. The destructor writes every line
// handed over before it, then ends the thread. The debug output names each file
// once, after the first line written to it.
class DiagnosticsLogWriter {
public:
    explicit DiagnosticsLogWriter(qint64 rollOverBytes);
    ~DiagnosticsLogWriter();
    DiagnosticsLogWriter(const DiagnosticsLogWriter&) = delete;
    DiagnosticsLogWriter& operator=(const DiagnosticsLogWriter&) = delete;

    // Queues `line` (which ends with its newline) for the file at `path`.
    void append(QString path, QByteArray line);

    // Returns once every line queued before has been written, or has failed to be.
    void flush();

private:
    struct Line {
        QString path;
        QByteArray text;
    };

    void run();
    void write(const Line& line);

    const qint64 rollOverBytes_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Line> queue_;
    std::uint64_t queued_ = 0;
    std::uint64_t written_ = 0;
    bool stopping_ = false;
    QSet<QString> announced_; // the files named on the debug output; the thread's own
    std::thread thread_;
};

} // namespace dovrenta
