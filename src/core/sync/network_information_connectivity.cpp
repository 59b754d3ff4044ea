#include "core/sync/network_information_connectivity.h"

#include "core/config/app_config.h"

#include <QHostAddress>
#include <QNetworkInformation>
#include <QUrl>

namespace dovrenta {

bool isServiceOnThisMachine(const QUrl& apiBaseUrl)
{
    const QString host = apiBaseUrl.host();
    return host.compare(u"localhost", Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback();
}

NetworkInformationConnectivity::NetworkInformationConnectivity(QObject* parent)
    : Connectivity(parent)
{
    if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        information_ = QNetworkInformation::instance();
    }
    if (information_ == nullptr) {
        return;
    }
    const auto report = [this] { Q_EMIT connectivityChanged(current()); };
    connect(information_, &QNetworkInformation::reachabilityChanged, this, report);
    connect(information_, &QNetworkInformation::transportMediumChanged, this, report);
}

QCoro::Task<QList<ConnectivityKind>> NetworkInformationConnectivity::checkConnectivity()
{
    co_return current();
}

QList<ConnectivityKind> NetworkInformationConnectivity::current() const
{
    if (information_ == nullptr || isServiceOnThisMachine(QUrl(AppConfig::apiBaseUrl()))) {
        return { ConnectivityKind::other };
    }
    using Reachability = QNetworkInformation::Reachability;
    if (information_->reachability() == Reachability::Disconnected) {
        return { ConnectivityKind::none };
    }
    switch (information_->transportMedium()) {
    case QNetworkInformation::TransportMedium::WiFi:
        return { ConnectivityKind::wifi };
    case QNetworkInformation::TransportMedium::Ethernet:
        return { ConnectivityKind::ethernet };
    case QNetworkInformation::TransportMedium::Cellular:
        return { ConnectivityKind::mobile };
    case QNetworkInformation::TransportMedium::Bluetooth:
        return { ConnectivityKind::bluetooth };
    case QNetworkInformation::TransportMedium::Unknown:
        break;
    }
    return { ConnectivityKind::other };
}

} // namespace dovrenta

#include "moc_network_information_connectivity.cpp"
