#pragma once

#include "shared/widgets/app_screen.h"

namespace dovrenta {

class HelpDocsBrowser;

// The page of the help route: the browser in its page form under the page
// frame, for the screen named by the "context" query parameter, as tall as
// the window less the frame (kept between 560 and 980 px).
class HelpDocsScreen : public AppScreen {
    Q_OBJECT

public:
    HelpDocsScreen(ShellServices& shell, const RouteEntry& entry);

    HelpDocsBrowser* browser() const { return browser_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitHeight();

    std::optional<QString> context_;
    HelpDocsBrowser* browser_;
    bool opened_ = false;
};

} // namespace dovrenta
