#pragma once

#include <QCoroTask>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace dovrenta {

// Which queued writes a pass sends; each scope sends what the ones before it
// send. None sends a write that the service refused for good: that write is
// over, and only discarding it takes it out of the queue.
enum class ReplayScope {
    // Those whose wait after a failed attempt has passed (an automatic pass).
    due,
    // Every one, whatever its wait.
    unrefused,
    // The same, failed ones first (a prioritized pass).
    all,
};

// Serialises the replay passes of one queue, so that no two passes ever send
// the same row. A request made while a pass runs joins that pass when the
// pass serves it (a pass for the same member of staff whose scope holds the
// request's); otherwise it is served by the next pass, which starts when the
// running one ends and which every such request shares (of the widest scope
// any of them asks for, for the member of the latest request).
// A request that must see rows queued after the running pass chose its rows
// (`afterRunning`) always waits for the next pass.
class ReplayScheduler : public std::enable_shared_from_this<ReplayScheduler> {
public:
    using Pass = std::function<QCoro::Task<>(ReplayScope scope)>;

    // Completes when the pass that serves the request has ended; fails with
    // that pass's error. `pass` runs the pass; the latest request's `pass`
    // runs a shared next pass.
    QCoro::Task<> request(QString owner, ReplayScope scope, bool afterRunning, Pass pass);

    bool isRunning() const { return running_ != nullptr; }

private:
    struct Run {
        QString owner;
        ReplayScope scope = ReplayScope::due;
        Pass pass;
        bool done = false;
        std::exception_ptr error;
        std::vector<std::coroutine_handle<>> waiters;
    };
    struct Awaiter {
        std::shared_ptr<Run> run;
        bool await_ready() const noexcept { return run->done; }
        void await_suspend(std::coroutine_handle<> handle) const { run->waiters.push_back(handle); }
        void await_resume() const noexcept { }
    };

    void start(std::shared_ptr<Run> run);
    static QCoro::Task<> drive(std::shared_ptr<ReplayScheduler> self, std::shared_ptr<Run> run);

    std::shared_ptr<Run> running_;
    std::shared_ptr<Run> next_;
};

} // namespace dovrenta
