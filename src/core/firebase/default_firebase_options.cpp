/*
 * Gives the desktop no cloud options: currentPlatform throws on every call, which
 * FirebaseBootstrap::initialize expects.
 */
#include "core/firebase/default_firebase_options.h"

namespace dovrenta {

FirebaseOptions DefaultFirebaseOptions::currentPlatform()
{
    throw UnsupportedPlatformError("DefaultFirebaseOptions have not been configured for the desktop.");
}

} // namespace dovrenta
