#pragma once

#include <QLoggingCategory>

namespace dovrenta::host {

// Debug output of the host program.
Q_DECLARE_LOGGING_CATEGORY(lcHost)

} // namespace dovrenta::host
