#include "host/plugin_registrant.h"

#include "core/engine/engine.h"

namespace dovrenta::host {

void registerAllPlugins(Engine&)
{
    // On this platform the application reaches all nine services through Qt's
    // own modules in its process, so none has a host side to register yet. A
    // service that comes to need one registers its channel handler here, in
    // the order above.
}

} // namespace dovrenta::host
