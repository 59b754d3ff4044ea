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
template <class Result>
class WatchedQuery final : public WatchTarget, public std::enable_shared_from_this<WatchedQuery<Result>> {
public:
    using Read = std::function<Result(Session&)>;
    using OnData = std::function<void(Result)>;
    using OnError = std::function<void(const std::exception_ptr&)>;

    WatchedQuery(std::shared_ptr<Connection> connection, Read read, OnData onData, OnError onError)
        : connection_(std::move(connection))
        , read_(std::move(read))
        , onData_(std::move(onData))
        , onError_(std::move(onError))
    { }

    static Subscription start(std::shared_ptr<Connection> connection, std::vector<std::string_view> tables,
        Read read, OnData onData, OnError onError)
    {
        auto watch = std::make_shared<WatchedQuery>(
            connection, std::move(read), std::move(onData), std::move(onError));
        connection->addWatch(watch, std::move(tables));
        watch->refresh();
        return Subscription(watch);
    }

    void refresh() override
    {
        if (cancelled_) {
            return;
        }
        if (reading_) {
            stale_ = true;
            return;
        }
        reading_ = true;
        readUntilCurrent(this->weak_from_this());
    }

private:
    // Holds the watch only between waits, so that dropping the subscription
    // ends it.
    static QCoro::Task<> readUntilCurrent(std::weak_ptr<WatchedQuery> weak)
    {
        for (;;) {
            std::shared_ptr<Connection> connection;
            Read read;
            if (auto self = weak.lock(); self && !self->cancelled_) {
                self->stale_ = false;
                connection = self->connection_;
                read = self->read_;
            } else {
                co_return;
            }
            std::optional<Result> result;
            std::exception_ptr error;
            try {
                auto reading = connection->run(std::move(read));
                result.emplace(co_await std::move(reading));
            } catch (...) {
                error = std::current_exception();
            }
            const auto self = weak.lock();
            if (!self || self->cancelled_) {
                co_return;
            }
            self->deliver(std::move(result), error);
            if (self->cancelled_ || !self->stale_) {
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
    Read read_;
    OnData onData_;
    OnError onError_;
    bool reading_ = false;
    bool stale_ = false;
};

} // namespace dovrenta::sql
