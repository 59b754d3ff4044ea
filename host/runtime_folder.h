#pragma once

#include <QString>

namespace dovrenta::host {

// The folder of the single-instance guard and its socket: the user's runtime
// folder (XDG_RUNTIME_DIR) when it is private, or else "dovrenta-runtime" in the
// user's cache folder, made for the user alone when missing. Never a folder that
// other users share, such as the temporary folder: one of them could create the
// guard's folder or files there first and so keep the program from starting or
// catch its links. Empty when the folder to use is not private.
QString userRuntimeFolder();

// A folder itself (not a link to one), owned by this process's user, that no
// one else may list, enter or write to.
bool isPrivateFolder(const QString& path);

} // namespace dovrenta::host
