#pragma once

#include <QObject>

class QSocketNotifier;

namespace dovrenta::sandbox {

// Turns SIGINT and SIGTERM into a Qt signal on the event loop, so that the
// program can stop cleanly. One instance per process.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

Q_SIGNALS:
    void received(int signalNumber);

private:
    void readPending();

    QSocketNotifier* notifier_ = nullptr;
};

} // namespace dovrenta::sandbox
