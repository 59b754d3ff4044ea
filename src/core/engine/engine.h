#pragma once

#include "core/engine/method_channel_registry.h"

#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

namespace dovrenta {

// What the host hands the application when it starts it: the content view that
// the application builds its root view into, the registry of the channels
// between the two, and the entry arguments (the command-line arguments without
// the program path). The host owns the engine and everything it names for as
// long as its window lives.
//
// The host and libapp.so are separate modules that each carry a copy of this
// library, so nothing that crosses the seam may rely on type identity between
// them: no signals of classes compiled on both sides, no qobject_cast or
// dynamic_cast of their objects.
class Engine {
public:
    Engine(QWidget& contentView, std::shared_ptr<MethodChannelRegistry> channels, QStringList entryArguments);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    QWidget& contentView() const { return contentView_; }
    const std::shared_ptr<MethodChannelRegistry>& channels() const { return channels_; }
    const QStringList& entryArguments() const { return entryArguments_; }

    // The application calls this once its root view is built and laid out in the
    // content view; later calls change nothing.
    void reportFirstFrame();
    bool hasFirstFrame() const { return hasFirstFrame_; }

    // The host's request to run `callback` once, on the application's first
    // frame; at once when that frame was reported already. A later request
    // replaces an earlier one that has not run yet.
    void onFirstFrame(std::function<void()> callback);

private:
    QWidget& contentView_;
    std::shared_ptr<MethodChannelRegistry> channels_;
    QStringList entryArguments_;
    bool hasFirstFrame_ = false;
    std::function<void()> firstFrameCallback_;
};

} // namespace dovrenta
