#pragma once

// The one function that libapp.so exports and the host calls. The library is
// built with hidden visibility; only this name leaves it.

namespace dovrenta {
class Engine;
}

extern "C" {

// Starts the application inside `engine`: the host calls it once, on the UI
// thread, after creating the content view and the channel registry and before
// running the event loop. It returns as soon as the start is under way; the
// application reports its first frame through the engine.
__attribute__((visibility("default"))) void dovrenta_app_main(dovrenta::Engine* engine);
}

namespace dovrenta {

using AppMainFunction = void (*)(Engine*);

// The name under which the host resolves the entry function.
inline constexpr char appMainSymbol[] = "dovrenta_app_main";

} // namespace dovrenta
