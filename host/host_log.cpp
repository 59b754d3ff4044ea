/*
 * Defines the logging category behind the host's messages, filterable as dovrenta.host.
 */
#include "host/host_log.h"

namespace dovrenta::host {

Q_LOGGING_CATEGORY(lcHost, "dovrenta.host")

} // namespace dovrenta::host
