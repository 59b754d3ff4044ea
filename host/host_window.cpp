/*
 * Builds the top-level window around the running application. create() starts the engine view,
 * opens the channels on the engine's registry and puts the content view into the layout, but
 * leaves showing the window to the first-frame callback. Later links pass through the relay, and
 * an accepted close is announced with closed().
 */
#include "host/host_window.h"

#include "host/command_line.h"
#include "host/host_log.h"
#include "host/host_platform.h"
#include "host/plugin_registrant.h"
#include "host/window_icon.h"

#include <QCloseEvent>
#include <QVBoxLayout>

namespace dovrenta::host {

HostWindow::HostWindow(EngineProject project, HostPlatform& platform)
    : project_(std::move(project))
    , platform_(platform)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

HostWindow::~HostWindow() = default;

bool HostWindow::create(const QString& title, QPoint origin, QSize size)
{
    setWindowTitle(title);
    move(origin);
    resize(size);
    platform_.applySystemDarkMode(*this);

    view_ = EngineView::start(*this, project_);
    if (!view_) {
        return false;
    }
    Engine& engine = view_->engine();
    registerAllPlugins(engine);
    appLinks_.open(engine.channels());
    branding_ = std::make_unique<BrandingChannel>(engine.channels(), *this);
    // The link channel is already open here, so the link is sent as "appLink" at once and does not
    // become the pending link.
    if (const std::optional<QString> link = firstAppLink(project_.entryArguments)) {
        appLinks_.deliverAppLink(*link);
    }
    layout()->addWidget(&view_->contentView());
    engine.onFirstFrame([this] {
        showNormal();
        // Decoding every size of the icon waits until the window is up; the
        // application may have set its own by then.
        if (!testAttribute(Qt::WA_SetWindowIcon)) {
            setWindowIcon(builtInWindowIcon());
        }
    });
    return true;
}

void HostWindow::deliverAppLink(const QString& link)
{
    appLinks_.deliverAppLink(link);
}

void HostWindow::bringToFront()
{
    // Only the minimised flag is removed: a maximised window that was minimised comes back
    // maximised.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
    qCDebug(lcHost) << "Brought the window to the front";
}

void HostWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // A close event that was ignored leaves the window open, so closed() is held back.
    if (event->isAccepted()) {
        Q_EMIT closed();
    }
}

} // namespace dovrenta::host
