#pragma once

#include "host/app_link_relay.h"
#include "host/branding_channel.h"
#include "host/engine_view.h"

#include <QPoint>
#include <QSize>
#include <QWidget>

#include <memory>

namespace dovrenta::host {

class HostPlatform;

// The program's one top-level window. It hosts the application's content view,
// answers the link and branding channels, and stays hidden until the
// application's first frame.
class HostWindow : public QWidget {
    Q_OBJECT

public:
    HostWindow(EngineProject project, HostPlatform& platform);
    ~HostWindow() override;

    // Sets the window up with `title` at `origin` with `size` (logical pixels,
    // which Qt scales by the screen's DPI), starts the application in it, opens
    // the channels and hands the first link argument to the application. The
    // window shows itself on the application's first frame. False when the
    // application cannot be started.
    bool create(const QString& title, QPoint origin, QSize size);

    // Passes a link to the application (see AppLinkRelay).
    void deliverAppLink(const QString& link);

    // Restores the window if it is minimised, raises and activates it.
    void bringToFront();

    EngineView* engineView() const { return view_.get(); }

Q_SIGNALS:
    // The user closed the window.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    EngineProject project_;
    HostPlatform& platform_;
    // Released in the reverse order: the branding channel, the application, then
    // the link channel with its pending link.
    AppLinkRelay appLinks_;
    std::unique_ptr<EngineView> view_;
    std::unique_ptr<BrandingChannel> branding_;
};

} // namespace dovrenta::host
