#pragma once

#include <QString>

namespace dovrenta::host {

// The folder of the single-instance guard and its socket: the user's runtime
// folder (XDG_RUNTIME_DIR) when it is private, or else "dovrenta-runtime" in the
// user's cache folder, made for the user alone when missing. Never a folder in
// one that other users share, such as the temporary folder: one of them could
// take its name first and so keep the program from starting. Empty when the
// folder to use is not private.
QString userRuntimeFolder();

} // namespace dovrenta::host
