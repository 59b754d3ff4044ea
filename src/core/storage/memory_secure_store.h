#pragma once

#include "core/storage/secure_store.h"

#include <QHash>

namespace dovrenta {

// A secure store held in memory, for tests. `failWith` makes every later call
// fail with the given error until it is called again with nothing.
class MemorySecureStore final : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    void failWith(std::optional<SecureStorageError> error) { failure_ = std::move(error); }
    const QHash<QString, QString>& values() const { return values_; }

private:
    void throwIfFailing() const;

    QHash<QString, QString> values_;
    std::optional<SecureStorageError> failure_;
};

} // namespace dovrenta
