#pragma once

#include "core/database/sql/connection.h"
#include "core/database/sql/row_patcher.h"
#include "core/database/sql/watched_query.h"
#include "core/state/stream.h"

#include <memory>
#include <optional>
#include <vector>

namespace dovrenta::sql {

using ErrorCallback = std::function<void(const std::exception_ptr&)>;

// A read as a Stream that runs again whenever one of `tables` changes, told
// the rows written since its last run, and giving nothing when its result did
// not change (see WatchedQuery): from the first listen until the listener
// cancels; a failed read is an error event.
template <class Result>
Stream<Result> patchingStream(std::shared_ptr<Connection> connection, std::vector<std::string_view> tables,
    typename WatchedQuery<Result>::PatchingRead read)
{
    StreamController<Result> controller;
    auto subscription = std::make_shared<Subscription>();
    controller.onListen([connection = std::move(connection), tables = std::move(tables),
                            read = std::move(read), controller, subscription] {
        *subscription = WatchedQuery<Result>::startPatching(
            connection, tables, read, [controller](Result result) { controller.add(std::move(result)); },
            [controller](const std::exception_ptr& error) { controller.addError(error); });
    });
    controller.onCancel([subscription] { subscription->cancel(); });
    return controller.stream();
}

// The same with a read of one's own that reads everything each time.
template <class Result>
Stream<Result> watchedStream(std::shared_ptr<Connection> connection, std::vector<std::string_view> tables,
    std::function<Result(Session&)> read)
{
    return patchingStream<Result>(std::move(connection), std::move(tables),
        [read = std::move(read)](
            Session& session, const WrittenRows&) { return std::optional(read(session)); });
}

// A selection from one table, bound to its connection: build it with where,
// orderBy and limit, then fetch it once or watch it.
template <RowType Row> class Select {
public:
    explicit Select(std::shared_ptr<Connection> connection)
        : connection_(std::move(connection))
    { }

    Select& where(const Filter<Row>& filter)
    {
        query_.where(filter);
        return *this;
    }

    template <class T> Select& orderBy(const Column<Row, T>& column, SortOrder order = SortOrder::Ascending)
    {
        query_.orderBy(column, order);
        return *this;
    }

    Select& limit(qint64 count)
    {
        query_.limit(count);
        return *this;
    }

    const Query<Row>& query() const { return query_; }

    QCoro::Task<std::vector<Row>> get() const { return connection_->run(readAll(query_)); }
    QCoro::Task<std::optional<Row>> getSingle() const { return connection_->run(readSingle(query_)); }
    QCoro::Task<qint64> count() const { return connection_->run(readCount(query_)); }

    [[nodiscard]] Subscription watch(
        std::function<void(std::vector<Row>)> onData, ErrorCallback onError = {}) const
    {
        return WatchedQuery<std::vector<Row>>::start(
            connection_, { Row::Table::tableName }, readAll(query_), std::move(onData), std::move(onError));
    }

    [[nodiscard]] Subscription watchSingle(
        std::function<void(std::optional<Row>)> onData, ErrorCallback onError = {}) const
    {
        return WatchedQuery<std::optional<Row>>::start(connection_, { Row::Table::tableName },
            readSingle(query_), std::move(onData), std::move(onError));
    }

    [[nodiscard]] Subscription watchCount(
        std::function<void(qint64)> onData, ErrorCallback onError = {}) const
    {
        return WatchedQuery<qint64>::start(
            connection_, { Row::Table::tableName }, readCount(query_), std::move(onData), std::move(onError));
    }

    // The watched rows as a Stream, what a StreamProvider's create function
    // returns: the query runs from the first listen until the listener
    // cancels; a failed read is an error event.
    //
    //   inline const StreamProvider<std::vector<LocalOrder>> localOrdersProvider{[](Ref& ref) {
    //       return
    //       ref.watch(localDatabaseProvider)->localOrders().select().orderBy(LocalOrders::createdAt).stream();
    //   }};
    Stream<std::vector<Row>> stream() const { return streamOf(readAll(query_)); }
    // The watched rows as shared, immutable snapshots, each made by patching
    // the one before with the rows a write changed and carrying the edits
    // that made it (a RowListModel follows them). Tied rows come in rowid order.
    Stream<RowSnapshot<Row>> snapshots() const
    {
        std::shared_ptr<RowPatcher<Row>> patcher(
            new RowPatcher<Row>(query_), &state_detail::destroyOffUiThread<RowPatcher<Row>>);
        return patchingStream<RowSnapshot<Row>>(
            connection_, { Row::Table::tableName }, [patcher](Session& session, const WrittenRows& written) {
                return patcher->read(session, written);
            });
    }
    // The first matching row (none when there is none) as a Stream.
    Stream<std::optional<Row>> streamSingle() const { return streamOf(readSingle(query_)); }
    // A read of one's own as a Stream: it runs again whenever this table changes.
    template <class Result> Stream<Result> streamOf(std::function<Result(Session&)> read) const
    {
        return watchedStream<Result>(connection_, { Row::Table::tableName }, std::move(read));
    }

private:
    static std::function<std::vector<Row>(Session&)> readAll(Query<Row> query)
    {
        return [query = std::move(query)](Session& session) { return session.get(query); };
    }
    static std::function<std::optional<Row>(Session&)> readSingle(Query<Row> query)
    {
        return [query = std::move(query)](Session& session) { return session.getSingle(query); };
    }
    static std::function<qint64(Session&)> readCount(Query<Row> query)
    {
        return [query = std::move(query)](Session& session) { return session.count(query); };
    }

    std::shared_ptr<Connection> connection_;
    Query<Row> query_;
};

// The typed statements on one table of a connection.
template <TableType Table> class TableAccessor {
public:
    using Row = typename Table::Row;
    using Companion = typename Table::Companion;

    explicit TableAccessor(std::shared_ptr<Connection> connection)
        : connection_(std::move(connection))
    { }

    Select<Row> select() const { return Select<Row>(connection_); }

    // A plain insert: a clash of the primary key fails.
    QCoro::Task<> insert(Companion companion) const
    {
        auto inserted
            = execute(connection_, [companion] { return insertStatement(companion, InsertMode::Insert); });
        co_await std::move(inserted);
    }

    // Inserts, or replaces the present columns of the row with the same primary key.
    QCoro::Task<> upsert(Companion companion) const
    {
        auto upserted
            = execute(connection_, [companion] { return insertStatement(companion, InsertMode::Upsert); });
        co_await std::move(upserted);
    }

    // Sets the present columns of the matching rows; the number of rows changed.
    QCoro::Task<qint64> update(Filter<Row> where, Companion companion) const
    {
        return execute(connection_, [where, companion] { return updateStatement(where, companion); });
    }

    QCoro::Task<qint64> deleteWhere(Filter<Row> where) const
    {
        return execute(connection_, [where] { return deleteStatement(where); });
    }

    QCoro::Task<qint64> deleteAll() const { return deleteWhere(Filter<Row>()); }

private:
    // Builds the statement inside the task, so that a refused companion fails
    // the task without anything being sent. (Temporaries are kept out of the
    // co_await expressions: GCC 12 may destroy them twice.)
    template <class Build>
    static QCoro::Task<qint64> execute(std::shared_ptr<Connection> connection, Build build)
    {
        std::optional<Statement> statement = build();
        if (!statement) {
            co_return 0;
        }
        auto executed = connection->run(
            [statement = std::move(*statement)](Session& session) { return session.execute(statement); });
        co_return co_await std::move(executed);
    }

    std::shared_ptr<Connection> connection_;
};

} // namespace dovrenta::sql
