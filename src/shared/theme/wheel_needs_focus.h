#pragma once

#include <QObject>

namespace dovrenta {

// An application event filter for drop-downs and number fields (combo and
// spin boxes): the wheel steps them only while they have the keyboard. Over
// one without it the wheel goes on to the widgets behind, so the page
// scrolls, and it no longer hands the field the keyboard either.
class WheelNeedsFocus : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace dovrenta
