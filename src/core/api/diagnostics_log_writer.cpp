#include "core/api/diagnostics_log_writer.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace dovrenta {

DiagnosticsLogWriter::DiagnosticsLogWriter(qint64 rollOverBytes)
    : rollOverBytes_(rollOverBytes)
{ }

DiagnosticsLogWriter::~DiagnosticsLogWriter()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void DiagnosticsLogWriter::append(QString path, QByteArray line)
{
    {
        const std::lock_guard lock(mutex_);
        if (!thread_.joinable()) {
            thread_ = std::thread([this] { run(); });
        }
        queue_.push_back({ std::move(path), std::move(line) });
        ++queued_;
    }
    changed_.notify_all();
}

void DiagnosticsLogWriter::flush()
{
    std::unique_lock lock(mutex_);
    const std::uint64_t target = queued_;
    changed_.wait(lock, [&] { return written_ >= target; });
}

void DiagnosticsLogWriter::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) {
            return; // stopping, with every line written
        }
        const Line line = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        write(line);
        lock.lock();
        ++written_;
        changed_.notify_all();
    }
}

void DiagnosticsLogWriter::write(const Line& line)
{
    if (!QDir().mkpath(QFileInfo(line.path).absolutePath())) {
        qWarning().noquote() << "API diagnostics write failed: cannot create the folder of" << line.path;
        return;
    }
    // A full log moves aside, replacing the older one, so the log stays within two files.
    const QFileInfo info(line.path);
    if (info.exists() && info.size() + line.text.size() > rollOverBytes_) {
        const QString older = line.path + QStringLiteral(".1");
        QFile::remove(older);
        QFile::rename(line.path, older);
    }

    constexpr auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile file(line.path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append, ownerOnly)) {
        qWarning().noquote() << "API diagnostics write failed:" << file.errorString();
        return;
    }
    if (file.permissions() != ownerOnly && !file.setPermissions(ownerOnly)) {
        qWarning().noquote() << "API diagnostics: cannot restrict the permissions of" << line.path;
    }
    if (file.write(line.text) != line.text.size() || !file.flush()) {
        qWarning().noquote() << "API diagnostics write failed:" << file.errorString();
        return;
    }
    if (!announced_.contains(line.path)) {
        announced_.insert(line.path);
        qDebug().noquote() << "API diagnostics are written to" << line.path;
    }
}

} // namespace dovrenta
