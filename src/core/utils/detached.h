#pragma once

#include <QCoroTask>

namespace dovrenta {

// Lets `task` run on without anyone waiting for it. A failure that escapes it
// is logged as "<what> failed: <reason>" and goes no further. The task runs
// already (tasks start when they are made); bind it to a local first where it
// is made inside another coroutine.
void detached(QCoro::Task<> task, const char* what);

} // namespace dovrenta
