#pragma once

#include "core/database/sql/migrator.h"
#include "core/database/sql/session.h"
#include "core/database/sql/written_rows.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace dovrenta::sql {

// Something that re-reads when a table it reads from is written (a watched query).
class WatchTarget {
public:
    virtual ~WatchTarget() = default;
    // `written`: the rows of its tables that the job changed.
    virtual void refresh(const WrittenRows& written) = 0;
    void cancel() { cancelled_ = true; }

protected:
    bool cancelled_ = false;
};

// A database file reached through its own worker thread, which owns the
// SQLite connection and runs statements one at a time in the order they are
// sent. Creating a connection touches no file and starts no thread: the first
// statement starts the worker, which opens the file (creating it, for its owner
// alone, when missing) and brings it to the schema's version before anything
// else runs.
//
// Used from one thread (the UI thread); results arrive there. A failed opening
// fails that statement and every later one; a closed connection is never
// opened again.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    // Runs on the worker at the opening: the path of the file, or throws.
    using FileLocator = std::function<QString()>;

    static std::shared_ptr<Connection> create(FileLocator locateFile);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The schema that the opening creates or upgrades to; set it before the
    // first statement.
    void setSchema(Schema schema);

    // Runs `job(session)` on the worker and delivers its result (or rethrows
    // its exception) here. `job` runs on another thread: it must use only
    // values it holds by copy. Watched queries of the tables it wrote re-run
    // once it is done.
    //
    // In a coroutine, keep the lambda out of the co_await expression (GCC 12
    // destroys the captures of a lambda written there twice):
    //   auto saved = connection.transaction([rows](Session& session) { ... });
    //   co_await std::move(saved);
    template <class Job> QCoro::Task<std::invoke_result_t<Job&, Session&>> run(Job job);

    // Runs `block(session)` on the worker as one transaction.
    template <class Block> QCoro::Task<std::invoke_result_t<Block&, Session&>> transaction(Block block)
    {
        return run(
            [block = std::move(block)](Session& session) mutable { return session.transaction(block); });
    }

    QCoro::Task<> batch(Batch batch)
    {
        return run([batch = std::move(batch)](Session& session) { session.run(batch); });
    }

    // Closes the file once the statements sent before have run; later
    // statements fail. Nothing has to wait for it.
    QCoro::Task<> close();
    bool isClosed() const { return closed_; }

    // Calls `target->refresh()` after every job that wrote one of `tables`,
    // for as long as the target lives.
    void addWatch(std::weak_ptr<WatchTarget> target, std::vector<std::string_view> tables);

private:
    class Worker;
    struct Posted {
        QFuture<void> done;
        std::shared_ptr<std::vector<TableWrite>> writtenTables;
    };
    struct Watch {
        std::weak_ptr<WatchTarget> target;
        std::vector<std::string_view> tables;
    };

    explicit Connection(FileLocator locateFile);
    Posted post(std::function<void(Session&)> job);
    QFuture<void> beginClose();
    void startWorker();
    void notifyWritten(const std::vector<TableWrite>& writes);

    FileLocator locateFile_;
    Schema schema_;
    std::shared_ptr<Worker> worker_;
    // Lives on the worker thread, which deletes it when it ends, after the
    // close: jobs are posted to it until then.
    QObject* receiver_ = nullptr;
    bool closed_ = false;
    QFuture<void> closedFuture_;
    std::vector<Watch> watches_;
};

template <class Job> QCoro::Task<std::invoke_result_t<Job&, Session&>> Connection::run(Job job)
{
    using Result = std::invoke_result_t<Job&, Session&>;
    using Stored = std::conditional_t<std::is_void_v<Result>, std::monostate, Result>;
    const auto self = shared_from_this(); // `this` is not touched after the wait
    auto result = std::make_shared<std::optional<Stored>>();
    Posted posted = post([job = std::move(job), result](Session& session) mutable {
        if constexpr (std::is_void_v<Result>) {
            job(session);
            result->emplace();
        } else {
            result->emplace(job(session));
        }
    });
    std::exception_ptr error;
    try {
        co_await posted.done;
    } catch (...) {
        error = std::current_exception();
    }
    self->notifyWritten(*posted.writtenTables);
    if (error) {
        std::rethrow_exception(error);
    }
    if (!*result) {
        throw Error(QStringLiteral("The statement was dropped before it ran."));
    }
    if constexpr (!std::is_void_v<Result>) {
        co_return std::move(**result);
    }
}

} // namespace dovrenta::sql
