#pragma once

#include "core/state/async_value.h"
#include "core/utils/detached.h"

#include <QCoroTask>
#include <QDebug>
#include <QObject>
#include <QPointer>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace dovrenta {

namespace action_detail {

template <typename T, typename OnDone, typename OnError>
QCoro::Task<> finish(QPointer<QObject> owner, QCoro::Task<T> task, OnDone onDone, OnError onError)
{
    std::exception_ptr failure;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> result {};
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
        } else {
            result.emplace(co_await std::move(task));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!owner) {
        // Nobody is left to tell: the failure is only logged.
        if (failure) {
            std::rethrow_exception(failure);
        }
        co_return;
    }
    if (failure) {
        onError(failure);
    } else if constexpr (std::is_void_v<T>) {
        onDone();
    } else {
        onDone(std::move(*result));
    }
}

} // namespace action_detail

// An onError for runAction that only logs "<what> failed: <reason>", as a
// warning or (for failures that were shown already) at `level`.
inline auto logFailure(const char* what, QtMsgType level = QtWarningMsg)
{
    return [what, level](std::exception_ptr error) {
        (level == QtDebugMsg ? qDebug() : qWarning()).noquote()
            << what << "failed:" << describeException(error);
    };
}

// Runs an action of `owner` (a screen, a widget): onDone(result) or
// onError(exception) runs once `task` ends, and only while the owner still
// lives; after the owner is gone nothing runs and a failure is logged. What the
// callbacks throw is logged too. The task runs already: a button's slot hands
// it here instead of dropping it.
//
//   connect(save_, &QPushButton::clicked, this, [this] {
//       runAction(this, repository_->save(form()), [this](const Order& saved) { show(saved); },
//                 [this](std::exception_ptr) { showSaveFailed(); });
//   });
//   runAction(this, flow.resendOtp(phone), [](const auto&) {}, logFailure("Resending the code"));
template <typename T, typename OnDone, typename OnError>
void runAction(QObject* owner, QCoro::Task<T> task, OnDone&& onDone, OnError&& onError)
{
    detached(action_detail::finish<T>(QPointer<QObject>(owner), std::move(task), std::forward<OnDone>(onDone),
                 std::forward<OnError>(onError)),
        "An action");
}

} // namespace dovrenta
