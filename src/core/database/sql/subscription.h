#pragma once

#include "core/database/sql/connection.h"

#include <memory>

namespace dovrenta::sql {

// Keeps a watched query alive; it stops, and calls back no more, when the
// subscription is cancelled or destroyed.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::shared_ptr<WatchTarget> target)
        : target_(std::move(target))
    { }
    ~Subscription() { cancel(); }

    Subscription(Subscription&& other) noexcept = default;
    Subscription& operator=(Subscription&& other) noexcept
    {
        if (this != &other) {
            cancel();
            target_ = std::move(other.target_);
        }
        return *this;
    }

    void cancel()
    {
        if (target_) {
            target_->cancel();
            target_.reset();
        }
    }

    bool isActive() const { return target_ != nullptr; }

private:
    std::shared_ptr<WatchTarget> target_;
};

} // namespace dovrenta::sql
