#pragma once

#include "run_task.h"
#include "shared/widgets/progress_spinner.h"

#include <QWidget>

#include <algorithm>

namespace dovrenta::test {

// Waits until no spinner shows under `root`: what the screen loads has
// arrived (or failed). True once it has.
inline bool waitUntilLoaded(QWidget* root)
{
    return waitUntil([root] {
        const QList<ProgressSpinner*> spinners = root->findChildren<ProgressSpinner*>();
        return std::none_of(spinners.begin(), spinners.end(),
            [](const ProgressSpinner* spinner) { return spinner->isVisible(); });
    });
}

} // namespace dovrenta::test
