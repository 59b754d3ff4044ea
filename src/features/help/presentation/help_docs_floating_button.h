#pragma once

#include <QPushButton>

namespace dovrenta {

class ConsumerScope;
class ShellServices;

// The button over every page, at the bottom right of the root view, that
// brings back the help put aside with Minimize; hidden while it is not.
class HelpDocsFloatingButton : public QPushButton {
    Q_OBJECT

public:
    static constexpr int margin = 24;

    // Lies over `root` and follows its size.
    HelpDocsFloatingButton(ShellServices& shell, QWidget* root);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    ShellServices& shell_;
    ConsumerScope* scope_;
};

} // namespace dovrenta
