#pragma once

#include "core/api/app_api_exception.h"
#include "core/database/tables/queued_api_actions.h"

#include <QDateTime>

#include <chrono>
#include <optional>

// When the offline queue sends a queued write again.
namespace dovrenta::offline_retry {

// The retry count of a row that automatic passes no longer send.
inline constexpr qint64 exhaustedCount = 5;

// Codes 300 to 304, 900 and 901: worth trying again. Every other code is a
// refusal for good.
bool isRetryable(int code);

// What a failed send leaves of a queued write, whether it was its first send
// or a replay.
enum class FailedSend {
    // The session ended (codes 210 and 211): the write stays as it was, for
    // its member's next session.
    sessionEnded,
    // No usable answer, or an answer that says the service did not finish
    // with it (HTTP 5xx, 408 or 429, whatever its code, or a retryable code):
    // it is sent again under its key.
    tryAgain,
    // Refused for good.
    refused,
};
FailedSend failedSendOf(const AppApiException& error);

// The wait after a failed attempt before the next automatic one: 15 s, 60 s,
// 300 s and 900 s for counts 1 to 4, none below; nothing (never) from 5 on.
std::optional<std::chrono::seconds> waitAfter(qint64 retryCount);

// Whether an automatic pass at `now` sends the row: not once exhausted;
// always without a failed attempt; else once its wait has passed (exactly the
// wait is enough).
bool canReplayAutomatically(const QueuedApiAction& row, const QDateTime& now);

} // namespace dovrenta::offline_retry
