#pragma once

#include <QPointer>
#include <QWidget>

namespace dovrenta {

// The global key of the root navigator: the widget that holds the pages of the
// root view. Desktop toasts are laid over it; before the root view attaches its
// navigator, toasts fall back to snack bars.
class RootNavigatorKey {
public:
    QWidget* currentWidget() const { return navigator_; }
    void attach(QWidget* navigator) { navigator_ = navigator; }

private:
    QPointer<QWidget> navigator_;
};

inline RootNavigatorKey appRootNavigatorKey;

} // namespace dovrenta
