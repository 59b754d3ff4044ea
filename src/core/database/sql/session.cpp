#include "core/database/sql/session.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <QHash>

#include <algorithm>
#include <cstring>
#include <string>

namespace dovrenta::sql {

namespace {

constexpr qsizetype maximumCachedStatements = 64;

// Leaves a prepared statement ready for its next use, whatever happened.
class ResetOnExit {
public:
    explicit ResetOnExit(SQLite::Statement& statement)
        : statement_(statement)
    { }
    ~ResetOnExit() { statement_.tryReset(); }
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;

private:
    SQLite::Statement& statement_;
};

void bind(SQLite::Statement& statement, int index, const Param& param)
{
    std::visit(
        [&](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                statement.bind(index);
            } else if constexpr (std::is_same_v<T, qint64>) {
                statement.bind(index, static_cast<int64_t>(value));
            } else if constexpr (std::is_same_v<T, double>) {
                statement.bind(index, value);
            } else {
                statement.bind(index, value.toStdString());
            }
        },
        param);
}

} // namespace

// Prepared statements by their text. Batches repeat one text thousands of
// times, so the last one used is checked first without hashing.
class Session::StatementCache {
public:
    explicit StatementCache(SQLite::Database& database)
        : database_(database)
    { }

    SQLite::Statement& get(const QByteArray& sql)
    {
        if (last_ && (lastSql_.constData() == sql.constData() || lastSql_ == sql)) {
            return *last_;
        }
        auto found = statements_.find(sql);
        if (found == statements_.end()) {
            if (statements_.size() >= maximumCachedStatements) {
                statements_.clear();
            }
            found = statements_.insert(sql,
                std::make_shared<SQLite::Statement>(
                    database_, std::string(sql.constData(), size_t(sql.size()))));
        }
        lastSql_ = sql;
        last_ = found.value();
        return *last_;
    }

private:
    SQLite::Database& database_;
    QHash<QByteArray, std::shared_ptr<SQLite::Statement>> statements_;
    QByteArray lastSql_;
    std::shared_ptr<SQLite::Statement> last_;
};

Session::Session(SQLite::Database& database)
    : database_(database)
    , cache_(std::make_unique<StatementCache>(database))
{
    sqlite3_update_hook(database_.getHandle(), &Session::onRowWritten, this);
}

Session::~Session()
{
    sqlite3_update_hook(database_.getHandle(), nullptr, nullptr);
}

void Session::onRowWritten(void* session, int, const char*, const char* table, qint64 rowid)
{
    auto* self = static_cast<Session*>(session);
    const std::string_view writing = self->writing_;
    if (!writing.empty() && std::strlen(table) == writing.size()
        && std::memcmp(table, writing.data(), writing.size()) == 0) {
        self->writingRowids_.push_back(rowid);
    }
}

void Session::run(const Batch& batch)
{
    transaction([&](Session&) {
        for (const Statement& statement : batch.statements()) {
            execute(statement);
        }
    });
}

qint64 Session::execute(const Statement& statement)
{
    SQLite::Statement& prepared = prepare(statement);
    ResetOnExit reset(prepared);
    writing_ = statement.writes ? statement.table : std::string_view();
    writingRowids_.clear();
    try {
        prepared.exec();
    } catch (...) {
        writing_ = {};
        throw;
    }
    writing_ = {};
    const qint64 changes = database_.getChanges();
    // A write that changed no row leaves watched queries of its table alone.
    if (statement.writes && changes > 0) {
        WrittenRows& rows = writtenRowsOf(statement.table);
        // SQLite does not report the rows of a table emptied at once.
        if (qint64(writingRowids_.size()) < changes) {
            rows.setAll();
        }
        for (const qint64 rowid : writingRowids_) {
            rows.add(rowid);
        }
    }
    return changes;
}

void Session::query(const Statement& statement, const std::function<void(Cursor&)>& read)
{
    SQLite::Statement& prepared = prepare(statement);
    ResetOnExit reset(prepared);
    Cursor cursor(prepared);
    read(cursor);
}

void Session::executeSchema(const QByteArray& sql)
{
    database_.exec(sql.constData());
}

int Session::userVersion()
{
    return database_.execAndGet("PRAGMA user_version").getInt();
}

void Session::setUserVersion(int version)
{
    database_.exec("PRAGMA user_version = " + std::to_string(version));
}

qint64 Session::schemaVersion()
{
    return database_.execAndGet("PRAGMA schema_version").getInt64();
}

std::vector<TableWrite> Session::takeWrittenTables()
{
    return std::exchange(written_, {});
}

WrittenRows& Session::writtenRowsOf(std::string_view table)
{
    const auto found = std::find_if(
        written_.begin(), written_.end(), [&](const TableWrite& write) { return write.table == table; });
    return found != written_.end() ? found->rows : written_.emplace_back(TableWrite { table, {} }).rows;
}

// Transactions are savepoints, so that blocks nest; the outermost one is the
// transaction itself.
void Session::begin()
{
    database_.exec("SAVEPOINT sp" + std::to_string(depth_));
    if (depth_ == 0) {
        writtenBeforeTransaction_ = written_;
    }
    ++depth_;
}

void Session::commit()
{
    database_.exec("RELEASE sp" + std::to_string(depth_ - 1));
    --depth_;
}

void Session::rollback() noexcept
{
    --depth_;
    // SQLite may have rolled back already (after an I/O error, for one); then
    // these fail and there is nothing left to undo.
    database_.tryExec("ROLLBACK TO sp" + std::to_string(depth_));
    database_.tryExec("RELEASE sp" + std::to_string(depth_));
    if (depth_ == 0) {
        written_ = std::move(writtenBeforeTransaction_);
    }
}

SQLite::Statement& Session::prepare(const Statement& statement)
{
    SQLite::Statement& prepared = cache_->get(statement.sql);
    for (std::size_t index = 0; index < statement.params.size(); ++index) {
        bind(prepared, int(index) + 1, statement.params[index]);
    }
    return prepared;
}

} // namespace dovrenta::sql
