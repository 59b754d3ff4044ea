#pragma once

#include "sandbox_request.h"

#include <QList>

namespace dovrenta::sandbox {

// Every request that reached the sandbox, in the order of arrival, for tests
// to inspect. It lives in memory only.
class RequestLog {
public:
    void record(SandboxRequest request) { entries_.append(std::move(request)); }
    void clear() { entries_.clear(); }

    const QList<SandboxRequest>& entries() const { return entries_; }
    qsizetype size() const { return entries_.size(); }
    bool isEmpty() const { return entries_.isEmpty(); }

private:
    QList<SandboxRequest> entries_;
};

} // namespace dovrenta::sandbox
