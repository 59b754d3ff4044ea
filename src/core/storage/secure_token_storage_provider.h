#pragma once

#include "core/state/providers.h"
#include "core/storage/keychain_secure_store.h"
#include "core/storage/secure_token_storage.h"

#include <memory>

namespace dovrenta {

// The one SecureTokenStorage of the run, over the desktop keyring. It watches
// nothing, so a change of tenant leaves it and its values alone. Tests
// override it with one over a MemorySecureStore.
inline const Provider<std::shared_ptr<SecureTokenStorage>> secureTokenStorageProvider {
    "secureTokenStorageProvider",
    [](Ref&) { return std::make_shared<SecureTokenStorage>(std::make_shared<KeychainSecureStore>()); }
};

} // namespace dovrenta
