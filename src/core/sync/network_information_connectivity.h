#pragma once

#include "core/sync/connectivity.h"

class QNetworkInformation;

namespace dovrenta {

// Connectivity through QNetworkInformation. Without a backend that reports
// reachability (or while it does not know) the device counts as online, so
// that pulls are tried and their own failures tell.
class NetworkInformationConnectivity final : public Connectivity {
    Q_OBJECT

public:
    explicit NetworkInformationConnectivity(QObject* parent = nullptr);

    QCoro::Task<QList<ConnectivityKind>> checkConnectivity() override;

private:
    QList<ConnectivityKind> current() const;

    QNetworkInformation* information_ = nullptr;
};

} // namespace dovrenta
