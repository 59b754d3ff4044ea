#include "core/state/busy_keys.h"

namespace dovrenta {

BusyKeys::BusyKeys(QObject* owner)
    : QObject(owner)
{ }

BusyKeys::Ending::Ending(QPointer<BusyKeys> keys, QString key)
    : keys(std::move(keys))
    , key(std::move(key))
{ }

void BusyKeys::Ending::release()
{
    if (keys) {
        keys->running_.remove(key);
        keys.clear();
    }
}

} // namespace dovrenta

#include "moc_busy_keys.cpp"
