#include "core/storage/secure_store.h"

namespace dovrenta {

SecureStorageError::SecureStorageError(const QString& message)
    : std::runtime_error(message.toStdString())
    , message_(message)
{ }

} // namespace dovrenta
