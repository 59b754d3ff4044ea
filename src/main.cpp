// The entry point of the application library.
#include "app_startup.h"
#include "core/engine/app_entry.h"
#include "core/firebase/firebase_core.h"

void dovrenta_app_main(dovrenta::Engine* engine)
{
    if (!engine) {
        return;
    }
    dovrenta::launchApplication(*engine, dovrenta::FirebaseCore::instance());
}
