#pragma once

namespace dovrenta {
class Engine;
}

namespace dovrenta::host {

// Registers the host's side of the platform services that the application
// reaches through the engine, in this order: connectivity, file selection,
// cloud auth, cloud core, secure storage, geolocation, permissions, printing,
// URL launcher.
void registerAllPlugins(Engine& engine);

} // namespace dovrenta::host
