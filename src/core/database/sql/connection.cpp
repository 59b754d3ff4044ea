#include "core/database/sql/connection.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QPromise>
#include <QThread>

#include <algorithm>
#include <mutex>

namespace dovrenta::sql {

namespace {

// How long a statement waits for another connection to the same file (the
// closing database of the previous tenant, for one) before it fails.
constexpr int busyTimeoutMs = 5000;

// SQLite's own errors become EngineError; everything else passes as it is.
std::exception_ptr translated(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const SQLite::Exception& exception) {
        return std::make_exception_ptr(EngineError(
            QString::fromUtf8(exception.what()), exception.getErrorCode(), exception.getExtendedErrorCode()));
    } catch (...) {
        return std::current_exception();
    }
}

// SQLite's temporary files go to the platform's temporary folder. The setting
// is global, so it is made once, before the first file of the run opens.
void useTemporaryFolder()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const QByteArray folder = QDir::tempPath().toUtf8();
        sqlite3_temp_directory = sqlite3_mprintf("%s", folder.constData());
    });
}

// SQLite would create a missing file readable by everyone (0644 less the
// umask), and it gives the journal and WAL files it makes beside a database the
// database's own permissions; so the file is created for its owner alone
// before SQLite opens it. Should that fail, the opening tells why.
void createOwnerOnlyIfMissing(const QString& path)
{
    constexpr auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile file(path);
    if (!file.exists()) {
        file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly);
    }
}

} // namespace

// The worker thread's side: the SQLite connection and the session over it.
class Connection::Worker {
public:
    Worker(FileLocator locateFile, Schema schema)
        : locateFile_(std::move(locateFile))
        , schema_(std::move(schema))
    { }

    void run(const std::function<void(Session&)>& job, QPromise<void>& promise,
        std::vector<TableWrite>& writtenTables)
    {
        try {
            job(open());
        } catch (...) {
            promise.setException(translated(std::current_exception()));
        }
        if (session_) {
            writtenTables = session_->takeWrittenTables();
        }
        promise.finish();
    }

    void close()
    {
        session_.reset();
        database_.reset();
    }

private:
    Session& open()
    {
        if (openingError_) {
            std::rethrow_exception(openingError_);
        }
        if (session_) {
            return *session_;
        }
        try {
            useTemporaryFolder();
            const QString path = locateFile_();
            createOwnerOnlyIfMissing(path);
            // Only this worker's thread ever uses the connection, one statement
            // at a time, so SQLite need not lock it around every call.
            database_ = std::make_unique<SQLite::Database>(path.toStdString(),
                SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_NOMUTEX, busyTimeoutMs);
            session_ = std::make_unique<Session>(*database_);
            migrate(*session_, schema_);
        } catch (...) {
            openingError_ = translated(std::current_exception());
            close();
            std::rethrow_exception(openingError_);
        }
        return *session_;
    }

    FileLocator locateFile_;
    Schema schema_;
    std::unique_ptr<SQLite::Database> database_;
    std::unique_ptr<Session> session_; // destroyed before the database it uses
    std::exception_ptr openingError_;
};

std::shared_ptr<Connection> Connection::create(FileLocator locateFile)
{
    return std::shared_ptr<Connection>(new Connection(std::move(locateFile)));
}

Connection::Connection(FileLocator locateFile)
    : locateFile_(std::move(locateFile))
{ }

Connection::~Connection()
{
    beginClose();
}

void Connection::setSchema(Schema schema)
{
    Q_ASSERT_X(!worker_, "Connection::setSchema", "the schema is set before the first statement");
    schema_ = std::move(schema);
}

QCoro::Task<> Connection::close()
{
    QFuture<void> done = beginClose();
    co_await done;
}

void Connection::addWatch(std::weak_ptr<WatchTarget> target, std::vector<std::string_view> tables)
{
    watches_.push_back({ std::move(target), std::move(tables) });
}

Connection::Posted Connection::post(std::function<void(Session&)> job)
{
    Posted posted { {}, std::make_shared<std::vector<TableWrite>>() };
    auto promise = std::make_shared<QPromise<void>>();
    posted.done = promise->future();
    promise->start();
    if (closed_) {
        promise->setException(
            std::make_exception_ptr(Error(QStringLiteral("The database has been closed."))));
        promise->finish();
        return posted;
    }
    startWorker();
    QMetaObject::invokeMethod(
        receiver_,
        [worker = worker_, job = std::move(job), promise, written = posted.writtenTables] {
            worker->run(job, *promise, *written);
        },
        Qt::QueuedConnection);
    return posted;
}

QFuture<void> Connection::beginClose()
{
    if (closed_) {
        return closedFuture_;
    }
    closed_ = true;
    auto promise = std::make_shared<QPromise<void>>();
    closedFuture_ = promise->future();
    promise->start();
    if (!worker_) {
        promise->finish();
        return closedFuture_;
    }
    // Runs after every statement sent before; the thread then ends and its
    // objects delete themselves, so nothing here waits for it.
    QMetaObject::invokeMethod(
        receiver_,
        [worker = worker_, promise] {
            worker->close();
            promise->finish();
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    return closedFuture_;
}

void Connection::startWorker()
{
    if (worker_) {
        return;
    }
    worker_ = std::make_shared<Worker>(locateFile_, schema_);
    auto* thread = new QThread;
    auto* receiver = new QObject;
    receiver->moveToThread(thread);
    QObject::connect(thread, &QThread::finished, receiver, &QObject::deleteLater);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->setObjectName(QStringLiteral("SQL worker"));
    thread->start();
    receiver_ = receiver;
}

void Connection::notifyWritten(const std::vector<TableWrite>& writes)
{
    if (writes.empty() || closed_) {
        return;
    }
    std::erase_if(watches_, [](const Watch& watch) { return watch.target.expired(); });
    const auto watches = watches_; // a refresh may add watches
    for (const Watch& watch : watches) {
        WrittenRows written;
        for (const TableWrite& write : writes) {
            if (std::find(watch.tables.begin(), watch.tables.end(), write.table) != watch.tables.end()) {
                written.merge(write.rows);
            }
        }
        if (watch.tables.size() > 1 && !written.empty()) {
            written.setAll(); // rowids of different tables cannot be told apart
        }
        if (auto target = watch.target.lock(); !written.empty() && target) {
            target->refresh(written);
        }
    }
}

} // namespace dovrenta::sql
