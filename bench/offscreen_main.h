#pragma once

#include "bench_support.h"
#include "temp_xdg_folders.h"

#include <QApplication>

#include <functional>

namespace dovrenta::bench {

// The main() of a benchmark that runs the application's code in-process: a
// QApplication on the offscreen platform (unless the environment names
// another) and fresh temporary folders, as the tests have them; `run` is
// given the number of rounds (bench_support.h).
inline int runOffscreen(int& argc, char** argv, const std::function<int(int rounds)>& run)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dovrenta"));
    const test::TempXdgFolders folders;
    return run(roundsFrom(argc, argv));
}

} // namespace dovrenta::bench
