#pragma once

namespace dovrenta {

// Whether the window system shows what a window leaves see-through (its
// rounded corners) rather than black: on Windows, macOS and Wayland always, on
// X11 only while a compositing manager runs, never on the offscreen and
// framebuffer platforms.
bool windowSystemDrawsTranslucency();

} // namespace dovrenta
