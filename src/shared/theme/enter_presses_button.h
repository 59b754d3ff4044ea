#pragma once

#include <QObject>

namespace dovrenta {

// An application event filter that lets Return and keypad Enter press the
// focused enabled push or tool button, as Space does. Buttons in a QDialog
// keep Qt's own default-button handling; fields, combo boxes and item views
// are left alone since the filter only acts on the focused button itself.
class EnterPressesButton : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace dovrenta
