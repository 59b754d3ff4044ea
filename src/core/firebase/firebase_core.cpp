/*
 * Keeps the options of the first initializeApp call and ignores those of later ones.
 */
#include "core/firebase/firebase_core.h"

namespace dovrenta {

FirebaseCore& FirebaseCore::instance()
{
    static FirebaseCore core;
    return core;
}

void FirebaseCore::initializeApp(FirebaseOptions options)
{
    if (!options_) {
        options_ = std::move(options);
    }
}

} // namespace dovrenta
