#pragma once

#include "core/engine/engine.h"
#include "core/engine/method_channel_registry.h"
#include "core/state/providers.h"

#include <QStringList>

#include <memory>

namespace dovrenta {

// What the application's logic reaches of the engine that the host handed it:
// the registry of the channels to the host and the arguments the host was
// started with (without the program path).
struct EngineContext {
    std::shared_ptr<MethodChannelRegistry> channels;
    QStringList entryArguments;

    static EngineContext of(const Engine& engine) { return { engine.channels(), engine.entryArguments() }; }

    bool operator==(const EngineContext&) const = default;
};

// The engine of the run. The library's entry function overrides it with the
// engine it receives; without a host (tests, tools) the channels are a registry
// of their own, on whose host side nobody answers, and there are no arguments.
inline const Provider<EngineContext> engineContextProvider { "engineContextProvider",
    [](Ref&) {
        return EngineContext { std::make_shared<MethodChannelRegistry>(), {} };
    } };

} // namespace dovrenta
