#include "core/offline/offline_retry_policy.h"

namespace dovrenta::offline_retry {

bool isRetryable(int code)
{
    return (code >= 300 && code <= 304) || code == 900 || code == 901;
}

FailedSend failedSendOf(const AppApiException& error)
{
    if (app_error_code::isSessionEnded(error.code())) {
        return FailedSend::sessionEnded;
    }
    const int status = error.httpStatus().value_or(0);
    const bool unfinished = status >= 500 || status == 408 || status == 429;
    return unfinished || isRetryable(error.code()) ? FailedSend::tryAgain : FailedSend::refused;
}

std::optional<std::chrono::seconds> waitAfter(qint64 retryCount)
{
    using std::chrono::seconds;
    switch (retryCount) {
    case 1:
        return seconds(15);
    case 2:
        return seconds(60);
    case 3:
        return seconds(300);
    case 4:
        return seconds(900);
    default:
        return retryCount < 1 ? std::optional<seconds>(seconds(0)) : std::nullopt;
    }
}

bool canReplayAutomatically(const QueuedApiAction& row, const QDateTime& now)
{
    const std::optional<std::chrono::seconds> wait = waitAfter(row.retryCount);
    if (!wait) {
        return false;
    }
    if (!row.lastTriedAt) {
        return true;
    }
    return row.lastTriedAt->msecsTo(now) >= std::chrono::milliseconds(*wait).count();
}

} // namespace dovrenta::offline_retry
