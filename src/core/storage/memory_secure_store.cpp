#include "core/storage/memory_secure_store.h"

namespace dovrenta {

void MemorySecureStore::throwIfFailing() const
{
    if (failure_) {
        throw *failure_;
    }
}

QCoro::Task<std::optional<QString>> MemorySecureStore::read(QString key)
{
    throwIfFailing();
    const auto found = values_.constFind(key);
    co_return found == values_.cend() ? std::nullopt : std::optional<QString>(*found);
}

QCoro::Task<> MemorySecureStore::write(QString key, QString value)
{
    throwIfFailing();
    values_.insert(key, value);
    co_return;
}

QCoro::Task<> MemorySecureStore::remove(QString key)
{
    throwIfFailing();
    values_.remove(key);
    co_return;
}

} // namespace dovrenta
