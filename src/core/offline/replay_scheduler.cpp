#include "core/offline/replay_scheduler.h"

#include <algorithm>
#include <utility>

namespace dovrenta {

QCoro::Task<> ReplayScheduler::request(QString owner, ReplayScope scope, bool afterRunning, Pass pass)
{
    std::shared_ptr<Run> run;
    if (!running_) {
        run = std::make_shared<Run>();
        run->owner = std::move(owner);
        run->scope = scope;
        run->pass = std::move(pass);
        start(run);
    } else if (!afterRunning && running_->owner == owner && running_->scope >= scope) {
        run = running_;
    } else {
        if (!next_) {
            next_ = std::make_shared<Run>();
        }
        next_->owner = std::move(owner);
        next_->scope = std::max(next_->scope, scope);
        next_->pass = std::move(pass);
        run = next_;
    }
    Awaiter served { run };
    co_await served;
    if (run->error) {
        std::rethrow_exception(run->error);
    }
}

void ReplayScheduler::start(std::shared_ptr<Run> run)
{
    running_ = run;
    drive(shared_from_this(), std::move(run));
}

QCoro::Task<> ReplayScheduler::drive(std::shared_ptr<ReplayScheduler> self, std::shared_ptr<Run> run)
{
    try {
        auto pass = run->pass(run->scope);
        co_await std::move(pass);
    } catch (...) {
        run->error = std::current_exception();
    }
    run->done = true;
    run->pass = nullptr;
    self->running_ = nullptr;
    // The next pass starts before the waiters of this one go on, so that what
    // they request now finds it running.
    if (auto next = std::exchange(self->next_, nullptr)) {
        self->start(std::move(next));
    }
    for (std::coroutine_handle<> waiter : std::exchange(run->waiters, {})) {
        waiter.resume();
    }
}

} // namespace dovrenta
