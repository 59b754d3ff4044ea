#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

namespace dovrenta::test {

// Sets the machine's time zone while it lives, then restores the one before.
class MachineZone {
public:
    explicit MachineZone(const char* zone)
        : previous_(qgetenv("TZ"))
        , hadZone_(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~MachineZone()
    {
        if (hadZone_) {
            qputenv("TZ", previous_);
        } else {
            qunsetenv("TZ");
        }
        tzset();
    }
    MachineZone(const MachineZone&) = delete;
    MachineZone& operator=(const MachineZone&) = delete;

private:
    QByteArray previous_;
    bool hadZone_;
};

} // namespace dovrenta::test
