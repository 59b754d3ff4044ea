#include "shared/theme/wheel_needs_focus.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>

namespace dovrenta {

namespace {

// A drop-down or number field, which Qt lets the wheel step.
QWidget* wheelStepped(QObject* object)
{
    if (auto* box = qobject_cast<QComboBox*>(object)) {
        return box;
    }
    return qobject_cast<QAbstractSpinBox*>(object);
}

} // namespace

bool WheelNeedsFocus::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Polish) {
        // Qt gives these fields the keyboard on a wheel over them before they
        // see the wheel; they take it by Tab and click alone.
        QWidget* field = wheelStepped(watched);
        if (field && field->focusPolicy() == Qt::WheelFocus) {
            field->setFocusPolicy(Qt::StrongFocus);
        }
        return false;
    }
    if (event->type() != QEvent::Wheel) {
        return false;
    }
    QWidget* field = wheelStepped(watched);
    if (!field || field->hasFocus()) {
        return false;
    }
    // Unaccepted, the wheel goes on to the parents: the scroll area behind.
    event->ignore();
    return true;
}

} // namespace dovrenta

#include "moc_wheel_needs_focus.cpp"
