#pragma once

#include "core/storage/secure_store.h"

namespace dovrenta {

// The desktop's keyring through qtkeychain (the Secret Service on Linux). It
// never falls back to a plain file: without a keyring every call fails with a
// SecureStorageError.
class KeychainSecureStore final : public SecureStore {
public:
    explicit KeychainSecureStore(QString service = QStringLiteral("Dovrenta"));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    QString service_;
};

} // namespace dovrenta
