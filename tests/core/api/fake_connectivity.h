#pragma once

#include "core/sync/connectivity.h"

namespace dovrenta::test {

// Connectivity as the test sets it; changes reach listeners at once. A test
// that talks to the sandbox in-process is online whatever network the
// machine has (a build machine may have none but the loopback device).
class FakeConnectivity final : public Connectivity {
public:
    QCoro::Task<QList<ConnectivityKind>> checkConnectivity() override
    {
        QList<ConnectivityKind> current = results; // co_return moves what it is given
        co_return current;
    }
    void change(QList<ConnectivityKind> next)
    {
        results = std::move(next);
        Q_EMIT connectivityChanged(results);
    }

    QList<ConnectivityKind> results { ConnectivityKind::wifi };
};

} // namespace dovrenta::test
