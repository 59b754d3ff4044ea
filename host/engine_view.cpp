/*
 * Loads the application library and runs its entry function on an engine built around a content
 * widget. start() constructs the whole view first and hands it out only if the entry function
 * returns normally; otherwise the unique_ptr tears everything down and the caller gets null.
 */
#include "host/engine_view.h"

#include "host/host_log.h"

#include <QWidget>

#include <exception>

namespace dovrenta::host {

EngineView::EngineView(QWidget& parent, const EngineProject& project)
    : library_(project.dataFolder)
    , contentView_(std::make_unique<QWidget>(&parent))
{
    contentView_->setObjectName(QStringLiteral("engineContentView"));
    engine_ = std::make_unique<Engine>(
        *contentView_, std::make_shared<MethodChannelRegistry>(), project.entryArguments);
}

EngineView::~EngineView()
{
    // The content widget goes first, while engine_ still exists; deleting it also takes it out of
    // its parent's children.
    contentView_.reset();
}

std::unique_ptr<EngineView> EngineView::start(QWidget& parent, const EngineProject& project)
{
    std::unique_ptr<EngineView> view(new EngineView(parent, project));
    const AppMainFunction entry = view->library_.entry();
    if (!entry) {
        qCWarning(lcHost) << "Cannot start the application:" << view->library_.errorString();
        return nullptr;
    }
    try {
        entry(view->engine_.get());
    } catch (const std::exception& failure) {
        qCWarning(lcHost) << "The application failed to start:" << failure.what();
        return nullptr;
    } catch (...) {
        qCWarning(lcHost) << "The application failed to start";
        return nullptr;
    }
    return view;
}

} // namespace dovrenta::host
