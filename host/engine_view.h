#pragma once

#include "core/engine/engine.h"
#include "host/app_library.h"

#include <QString>
#include <QStringList>

#include <memory>

class QWidget;

namespace dovrenta::host {

// Where the engine finds the application and what it passes to it.
struct EngineProject {
    QString dataFolder; // holds libapp.so
    QStringList entryArguments; // the program's arguments without the program path
};

// The application running in a content view: the loaded library, the channel
// registry and the engine. Destroying it destroys the content view, and with it
// the application's views, before the engine they were built with.
class EngineView {
public:
    // Creates the content view as a child of `parent`, loads the application and
    // starts it. Null when the library or its entry function cannot be had.
    static std::unique_ptr<EngineView> start(QWidget& parent, const EngineProject& project);

    ~EngineView();
    EngineView(const EngineView&) = delete;
    EngineView& operator=(const EngineView&) = delete;

    QWidget& contentView() const { return *contentView_; }
    Engine& engine() const { return *engine_; }

private:
    EngineView(QWidget& parent, const EngineProject& project);

    AppLibrary library_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<QWidget> contentView_;
};

} // namespace dovrenta::host
