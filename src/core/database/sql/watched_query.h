#pragma once

#include "core/database/sql/connection.h"
#include "core/database/sql/subscription.h"

#include <QDebug>

#include <functional>
#include <memory>
#include <optional>

namespace dovrenta::sql {

// A query that delivers its result at once and again after every job that
// wrote one of its tables (a transaction or a batch counts once). Writes that
// arrive while it is reading make it read once more afterwards.
//
// A patching read is told which rows were written since its last run (all of
// them on the first run) and gives nothing when its result did not change.
template <class Result>
class WatchedQuery final : public WatchTarget, public std::enable_shared_from_this<WatchedQuery<Result>> {
public:
    using Read = std::function<Result(Session&)>;
    using PatchingRead = std::function<std::optional<Result>(Session&, const WrittenRows&)>;
    using OnData = std::function<void(Result)>;
    using OnError = std::function<void(const std::exception_ptr&)>;

    WatchedQuery(std::shared_ptr<Connection> connection, PatchingRead read, OnData onData, OnError onError)
        : connection_(std::move(connection))
        , read_(std::move(read))
        , onData_(std::move(onData))
        , onError_(std::move(onError))
    { }

    static Subscription start(std::shared_ptr<Connection> connection, std::vector<std::string_view> tables,
        Read read, OnData onData, OnError onError)
    {
        return startPatching(
            std::move(connection), std::move(tables),
            [read = std::move(read)](
                Session& session, const WrittenRows&) { return std::optional<Result>(read(session)); },
            std::move(onData), std::move(onError));
    }

    static Subscription startPatching(std::shared_ptr<Connection> connection,
        std::vector<std::string_view> tables, PatchingRead read, OnData onData, OnError onError)
    {
        auto watch = std::make_shared<WatchedQuery>(
            connection, std::move(read), std::move(onData), std::move(onError));
        connection->addWatch(watch, std::move(tables));
        watch->refresh(WrittenRows::everything());
        return Subscription(watch);
    }

    void refresh(const WrittenRows& written) override
    {
        if (cancelled_) {
            return;
        }
        pending_.merge(written);
        if (!reading_) {
            reading_ = true;
            readUntilCurrent(this->weak_from_this());
        }
    }

private:
    // Holds the watch only between waits, so that dropping the subscription
    // ends it.
    static QCoro::Task<> readUntilCurrent(std::weak_ptr<WatchedQuery> weak)
    {
        for (;;) {
            std::shared_ptr<Connection> connection;
            std::function<std::optional<Result>(Session&)> read;
            if (auto self = weak.lock(); self && !self->cancelled_) {
                read = [patchingRead = self->read_, written = std::exchange(self->pending_, {})](
                           Session& session) { return patchingRead(session, written); };
                connection = self->connection_;
            } else {
                co_return;
            }
            std::optional<Result> result;
            std::exception_ptr error;
            bool changed = true;
            try {
                auto reading = connection->run(std::move(read));
                result = co_await std::move(reading);
                changed = result.has_value();
            } catch (...) {
                error = std::current_exception();
            }
            const auto self = weak.lock();
            if (!self || self->cancelled_) {
                co_return;
            }
            if (changed) {
                self->deliver(std::move(result), error);
            }
            if (self->cancelled_ || self->pending_.empty()) {
                self->reading_ = false;
                co_return;
            }
        }
    }

    void deliver(std::optional<Result> result, const std::exception_ptr& error)
    {
        try {
            if (result) {
                onData_(std::move(*result));
            } else if (onError_) {
                onError_(error);
            } else {
                std::rethrow_exception(error);
            }
        } catch (const std::exception& exception) {
            qWarning() << "A watched query failed:" << exception.what();
        } catch (...) {
            qWarning() << "A watched query failed.";
        }
    }

    std::shared_ptr<Connection> connection_;
    PatchingRead read_;
    OnData onData_;
    OnError onError_;
    bool reading_ = false;
    WrittenRows pending_;
};

} // namespace dovrenta::sql
