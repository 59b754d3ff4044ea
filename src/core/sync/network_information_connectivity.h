#pragma once

#include "core/sync/connectivity.h"

class QNetworkInformation;
class QUrl;

namespace dovrenta {

// Whether the service at `apiBaseUrl` runs on this machine (a development
// sandbox on the loopback device), which no network is needed to reach.
bool isServiceOnThisMachine(const QUrl& apiBaseUrl);

// Connectivity through QNetworkInformation. Without a backend that reports
// reachability (or while it does not know) the device counts as online, so
// that pulls are tried and their own failures tell; so does a device whose
// service runs on it, whatever its network.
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
