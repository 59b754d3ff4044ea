#pragma once

// A small single-subscriber stream of values over time, the shape a
// StreamProvider's create function returns.
//
// The producer keeps a StreamController<T> and calls add(), addError() and
// close(); whoever holds the Stream<T> subscribes once with listen(). Events
// are delivered synchronously on the calling (UI) thread; events added before
// anyone listens are buffered and delivered on listen(). Destroying the
// StreamSubscription cancels it: the controller's onCancel callback runs (stop
// the watched query there) and later events are dropped.
//
//   Stream<int> watchQueueCount() {
//       StreamController<int> controller;
//       auto watcher = db_->watchTable("offline_queue", [controller, this] { controller.add(countRows()); });
//       controller.onCancel([watcher] { watcher->stop(); });
//       controller.add(countRows());           // the first value, buffered until listen()
//       return controller.stream();
//   }

#include <QString>

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>

namespace dovrenta {

namespace state_detail {

class StreamSubscriptionState {
public:
    virtual ~StreamSubscriptionState() = default;
    virtual void cancel() = 0;
};

template <typename T>
class StreamState final : public StreamSubscriptionState,
                          public std::enable_shared_from_this<StreamState<T>> {
public:
    struct Done { };
    using Event = std::variant<T, std::exception_ptr, Done>;

    // Each kind of event has its own entry, so that an event is built only
    // where it is kept: a variant made at the call and moved into the buffer
    // leaves GCC's optimiser unsure which alternative it holds.
    void emitValue(T value) { emit(std::in_place_index<valueIndex>, std::move(value)); }
    void emitError(std::exception_ptr error) { emit(std::in_place_index<errorIndex>, std::move(error)); }
    void emitDone() { emit(std::in_place_index<doneIndex>); }

    void listen(std::function<void(const T&)> onData, std::function<void(std::exception_ptr)> onError,
        std::function<void()> onDone)
    {
        if (listening_ || cancelled_) {
            throw std::logic_error("Stream::listen: a stream has only one subscriber");
        }
        listening_ = true;
        onData_ = std::move(onData);
        onError_ = std::move(onError);
        onDone_ = std::move(onDone);
        auto self = this->shared_from_this();
        if (auto onListen = std::exchange(onListen_, nullptr)) {
            onListen();
        }
        while (!buffer_.empty() && !cancelled_) {
            Event event = std::move(buffer_.front());
            buffer_.pop_front();
            deliver(event);
        }
    }

    void cancel() override
    {
        if (cancelled_) {
            return;
        }
        cancelled_ = true;
        buffer_.clear();
        auto self = this->shared_from_this();
        onData_ = nullptr;
        onError_ = nullptr;
        onDone_ = nullptr;
        onListen_ = nullptr;
        if (auto onCancel = std::exchange(onCancel_, nullptr)) {
            onCancel();
        }
    }

    bool hasListener() const { return listening_ && !cancelled_; }
    bool isClosed() const { return closed_; }
    bool isCancelled() const { return cancelled_; }
    void setOnCancel(std::function<void()> callback)
    {
        if (cancelled_) {
            if (callback) {
                callback();
            }
            return;
        }
        onCancel_ = std::move(callback);
    }
    void setOnListen(std::function<void()> callback)
    {
        if (listening_) {
            if (callback) {
                callback();
            }
            return;
        }
        onListen_ = std::move(callback);
    }

private:
    static constexpr std::size_t valueIndex = 0;
    static constexpr std::size_t errorIndex = 1;
    static constexpr std::size_t doneIndex = 2;

    template <std::size_t Index, typename... Args>
    void emit(std::in_place_index_t<Index> kind, Args&&... args)
    {
        if (cancelled_ || closed_) {
            return;
        }
        if constexpr (Index == doneIndex) {
            closed_ = true;
        }
        if (!listening_) {
            buffer_.emplace_back(kind, std::forward<Args>(args)...);
            return;
        }
        deliver(kind, std::forward<Args>(args)...);
    }

    void deliver(const Event& event)
    {
        std::visit(
            [this]<typename E>(const E& held) {
                if constexpr (std::is_same_v<E, Done>) {
                    deliver(std::in_place_index<doneIndex>);
                } else if constexpr (std::is_same_v<E, std::exception_ptr>) {
                    deliver(std::in_place_index<errorIndex>, held);
                } else {
                    deliver(std::in_place_index<valueIndex>, held);
                }
            },
            event);
    }

    void deliver(std::in_place_index_t<valueIndex>, const T& value)
    {
        auto self = this->shared_from_this(); // a callback may cancel and drop the last handle
        if (auto callback = onData_) {
            callback(value);
        }
    }

    void deliver(std::in_place_index_t<errorIndex>, const std::exception_ptr& error)
    {
        auto self = this->shared_from_this();
        if (auto callback = onError_) {
            callback(error);
        }
    }

    void deliver(std::in_place_index_t<doneIndex>)
    {
        auto self = this->shared_from_this();
        auto callback = std::exchange(onDone_, nullptr);
        onData_ = nullptr;
        onError_ = nullptr;
        onCancel_ = nullptr;
        if (callback) {
            callback();
        }
    }

    std::deque<Event> buffer_;
    std::function<void(const T&)> onData_;
    std::function<void(std::exception_ptr)> onError_;
    std::function<void()> onDone_;
    std::function<void()> onCancel_;
    std::function<void()> onListen_;
    bool listening_ = false;
    bool cancelled_ = false;
    bool closed_ = false;
};

} // namespace state_detail

// Ends listening to a Stream when destroyed (or on cancel()). Move-only.
class StreamSubscription {
public:
    StreamSubscription() = default;
    explicit StreamSubscription(std::shared_ptr<state_detail::StreamSubscriptionState> state)
        : state_(std::move(state))
    { }
    StreamSubscription(StreamSubscription&&) noexcept = default;
    StreamSubscription& operator=(StreamSubscription&& other) noexcept
    {
        if (this != &other) {
            cancel();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    StreamSubscription(const StreamSubscription&) = delete;
    StreamSubscription& operator=(const StreamSubscription&) = delete;
    ~StreamSubscription() { cancel(); }

    void cancel()
    {
        if (auto state = std::move(state_)) {
            state->cancel();
        }
    }

private:
    std::shared_ptr<state_detail::StreamSubscriptionState> state_;
};

template <typename T> class StreamController;

// The consumer's side: subscribe once with listen(). A default-constructed
// Stream never emits.
template <typename T> class Stream {
public:
    Stream()
        : state_(std::make_shared<state_detail::StreamState<T>>())
    { }

    // A stream that emits `value` once and stays open.
    static Stream of(T value)
    {
        StreamController<T> controller;
        controller.add(std::move(value));
        return controller.stream();
    }
    // A stream that emits `error` once and stays open.
    static Stream failing(std::exception_ptr error)
    {
        StreamController<T> controller;
        controller.addError(std::move(error));
        return controller.stream();
    }

    [[nodiscard]] StreamSubscription listen(std::function<void(const T&)> onData,
        std::function<void(std::exception_ptr)> onError = {}, std::function<void()> onDone = {}) const
    {
        state_->listen(std::move(onData), std::move(onError), std::move(onDone));
        return StreamSubscription(state_);
    }

    // A stream of f(value) for each value of this one (errors and the end pass
    // through; an exception thrown by f becomes an error event). This stream is
    // listened to when the mapped one is, and cancelled with it.
    template <typename F, typename R = std::decay_t<std::invoke_result_t<F, const T&>>>
    Stream<R> map(F f) const;

private:
    friend class StreamController<T>;
    template <typename U> friend class Stream;
    explicit Stream(std::shared_ptr<state_detail::StreamState<T>> state)
        : state_(std::move(state))
    { }
    std::shared_ptr<state_detail::StreamState<T>> state_;
};

// The producer's side. Copies share one stream.
template <typename T> class StreamController {
public:
    StreamController()
        : state_(std::make_shared<state_detail::StreamState<T>>())
    { }

    Stream<T> stream() const { return Stream<T>(state_); }

    void add(T value) const { state_->emitValue(std::move(value)); }
    void addError(std::exception_ptr error) const { state_->emitError(std::move(error)); }
    template <typename E>
    requires(!std::is_same_v<std::decay_t<E>, std::exception_ptr>) void addError(E&& exception) const
    {
        addError(std::make_exception_ptr(std::forward<E>(exception)));
    }
    // Ends the stream: the subscriber's onDone runs, later events are dropped.
    void close() const { state_->emitDone(); }

    bool hasListener() const { return state_->hasListener(); }
    bool isClosed() const { return state_->isClosed(); }
    // The subscriber cancelled (or nobody will listen any more).
    bool isCancelled() const { return state_->isCancelled(); }

    // Runs once when the subscriber cancels (immediately if it already has).
    // Captures released after that. Do not capture the controller itself
    // strongly in callbacks the stream state keeps, or it never goes away.
    void onCancel(std::function<void()> callback) const { state_->setOnCancel(std::move(callback)); }
    // Runs once when someone starts listening (immediately if someone has).
    void onListen(std::function<void()> callback) const { state_->setOnListen(std::move(callback)); }

private:
    std::shared_ptr<state_detail::StreamState<T>> state_;
};

template <typename T> template <typename F, typename R> Stream<R> Stream<T>::map(F f) const
{
    using TargetState = state_detail::StreamState<R>;
    auto target = std::make_shared<TargetState>();
    std::weak_ptr<TargetState> weakTarget = target;
    auto source = state_;
    auto subscription = std::make_shared<StreamSubscription>();
    // Only the consumer's handles keep `target` alive; the source's callbacks
    // reach it weakly, and the source lives as long as the subscription to it.
    target->setOnListen([source, subscription, weakTarget, f = std::move(f)]() mutable {
        *subscription = Stream<T>(source).listen(
            [weakTarget, f](const T& value) mutable {
                auto out = weakTarget.lock();
                if (!out) {
                    return;
                }
                std::optional<R> mapped;
                try {
                    mapped.emplace(f(value));
                } catch (...) {
                    out->emitError(std::current_exception());
                    return;
                }
                out->emitValue(std::move(*mapped));
            },
            [weakTarget](std::exception_ptr error) {
                if (auto out = weakTarget.lock()) {
                    out->emitError(std::move(error));
                }
            },
            [weakTarget] {
                if (auto out = weakTarget.lock()) {
                    out->emitDone();
                }
            });
    });
    target->setOnCancel([subscription] { subscription->cancel(); });
    return Stream<R>(std::move(target));
}

} // namespace dovrenta
