#pragma once

#include <QCoroTask>

#include <memory>

namespace dovrenta {

class LocalDatabase;

// Work in the local database that the service has not received yet: queued
// writes and saved POS drafts. A sign-out keeps it; changing restaurant waits for it.
struct UnsyncedWork {
    qint64 queuedActions = 0;
    qint64 posDrafts = 0;

    qint64 total() const { return queuedActions + posDrafts; }
    bool operator==(const UnsyncedWork&) const = default;
};

QCoro::Task<UnsyncedWork> countUnsyncedWork(std::shared_ptr<LocalDatabase> database);

} // namespace dovrenta
