#pragma once

#include <QCoroTask>
#include <QList>
#include <QMetaType>
#include <QObject>

namespace dovrenta {

// A kind of network connection the device has.
enum class ConnectivityKind { none, wifi, ethernet, mobile, bluetooth, other };

// The platform's connectivity: the current connection kinds and their changes.
class Connectivity : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QCoro::Task<QList<ConnectivityKind>> checkConnectivity() = 0;

Q_SIGNALS:
    void connectivityChanged(const QList<dovrenta::ConnectivityKind>& results);
};

// No network at all: no kinds, or only "none". A network that does not reach
// the service still counts as online.
bool isOfflineResults(const QList<ConnectivityKind>& results);

} // namespace dovrenta

Q_DECLARE_METATYPE(dovrenta::ConnectivityKind)
