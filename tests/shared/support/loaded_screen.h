#pragma once

#include "run_task.h"
#include "shared/widgets/progress_spinner.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace dovrenta::test {

// Waits until no spinner shows under `root`: what the screen loads has
// arrived (or failed), and the widgets made for it are laid out. True once it
// has.
inline bool waitUntilLoaded(QWidget* root)
{
    const bool loaded = waitUntil([root] {
        const QList<ProgressSpinner*> spinners = root->findChildren<ProgressSpinner*>();
        return std::none_of(spinners.begin(), spinners.end(),
            [](const ProgressSpinner* spinner) { return spinner->isVisible(); });
    });
    // A layout that takes new widgets asks the layouts around it in turn.
    for (int depth = 0; depth < 8; ++depth) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
    return loaded;
}

} // namespace dovrenta::test
