#pragma once

#include "core/database/sql/batch.h"
#include "core/database/sql/query.h"
#include "core/database/sql/written_rows.h"

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace SQLite {
class Database;
class Statement;
} // namespace SQLite

namespace dovrenta::sql {

// The open connection as the worker thread sees it: every statement runs here,
// synchronously, one at a time. Transaction blocks receive a Session and run
// on the worker, so they must use only values they captured by copy.
class Session {
public:
    explicit Session(SQLite::Database& database);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    template <RowType Row> std::vector<Row> get(const Query<Row>& query)
    {
        std::vector<Row> rows;
        if (query.filter().conditions().empty()) {
            // SQLite counts a whole table from its b-tree alone, which costs far
            // less than growing a vector of tens of thousands of wide rows.
            rows.reserve(std::size_t(count(query)));
        }
        this->query(selectStatement(query), [&](Cursor& cursor) {
            const auto indexes = locateColumns<typename Row::Table>(cursor);
            while (cursor.next()) {
                rows.push_back(readRow<Row>(cursor, indexes));
            }
        });
        return rows;
    }

    // One row or none; more than one row is an error.
    template <RowType Row> std::optional<Row> getSingle(const Query<Row>& query)
    {
        std::optional<Row> row;
        this->query(selectStatement(query), [&](Cursor& cursor) {
            const auto indexes = locateColumns<typename Row::Table>(cursor);
            if (cursor.next()) {
                row = readRow<Row>(cursor, indexes);
            }
            if (cursor.next()) {
                throw DataError(QStringLiteral("The query for one row returned more than one."));
            }
        });
        return row;
    }

    template <RowType Row> qint64 count(const Query<Row>& query)
    {
        qint64 rows = 0;
        this->query(
            countStatement(query), [&](Cursor& cursor) { rows = cursor.next() ? cursor.integer(0) : 0; });
        return rows;
    }

    template <CompanionType Companion> void insert(const Companion& companion)
    {
        execute(insertStatement(companion, InsertMode::Insert));
    }

    template <CompanionType Companion> void upsert(const Companion& companion)
    {
        execute(insertStatement(companion, InsertMode::Upsert));
    }

    template <RowType Row> qint64 update(const Filter<Row>& where, const typename Row::Companion& companion)
    {
        const auto statement = updateStatement(where, companion);
        return statement ? execute(*statement) : 0;
    }

    template <RowType Row> qint64 deleteWhere(const Filter<Row>& where)
    {
        return execute(deleteStatement(where));
    }

    // Runs the batch's statements in order, all or none.
    void run(const Batch& batch);

    // Runs `block(session)` so that its statements take effect together, or
    // none of them when it throws (the exception passes on). Blocks may nest.
    template <class Block> std::invoke_result_t<Block&, Session&> transaction(Block&& block)
    {
        begin();
        try {
            if constexpr (std::is_void_v<std::invoke_result_t<Block&, Session&>>) {
                block(*this);
                commit();
            } else {
                auto result = block(*this);
                commit();
                return result;
            }
        } catch (...) {
            rollback();
            throw;
        }
    }

    // Runs a statement that returns no rows; the number of rows it changed.
    qint64 execute(const Statement& statement);

    // Runs a query and hands its cursor to `read`, which steps through the rows.
    void query(const Statement& statement, const std::function<void(Cursor&)>& read);

    // Schema work of the migration: not reported to watched queries.
    void executeSchema(const QByteArray& sql);
    int userVersion();
    void setUserVersion(int version);
    // SQLite's count of schema changes, which any change of the schema raises.
    qint64 schemaVersion();

    // The tables in which committed statements changed rows since the last
    // call, with those rows.
    std::vector<TableWrite> takeWrittenTables();

private:
    class StatementCache;

    void begin();
    void commit();
    void rollback() noexcept;
    SQLite::Statement& prepare(const Statement& statement);
    WrittenRows& writtenRowsOf(std::string_view table);
    static void onRowWritten(
        void* session, int operation, const char* database, const char* table, qint64 rowid);

    SQLite::Database& database_;
    std::unique_ptr<StatementCache> cache_;
    int depth_ = 0;
    std::vector<TableWrite> writtenBeforeTransaction_;
    std::vector<TableWrite> written_;
    // The table of the statement running now, and the rows of it that the
    // statement wrote so far, as SQLite's update hook reports them.
    std::string_view writing_;
    std::vector<qint64> writingRowids_;
};

} // namespace dovrenta::sql
