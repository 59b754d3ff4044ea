#include "shared/theme/enter_presses_button.h"

#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

namespace dovrenta {

namespace {

bool isPlainEnter(const QKeyEvent& key)
{
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter)
        && (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

bool EnterPressesButton::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button || !(qobject_cast<QPushButton*>(button) || qobject_cast<QToolButton*>(button))) {
        return false;
    }
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (!isPlainEnter(key) || !button->hasFocus() || !button->isEnabled()
        || qobject_cast<QDialog*>(button->window())) {
        return false;
    }
    // A held key presses once, as Space does.
    if (!key.isAutoRepeat()) {
        button->click();
    }
    return true;
}

} // namespace dovrenta

#include "moc_enter_presses_button.cpp"
