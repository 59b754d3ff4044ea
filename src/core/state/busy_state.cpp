#include "core/state/busy_state.h"

namespace dovrenta {

BusyState::BusyState(QObject* owner)
    : QObject(owner)
{ }

void BusyState::begin()
{
    if (running_++ == 0) {
        Q_EMIT changed(true);
    }
}

void BusyState::end(const QPointer<BusyState>& self)
{
    if (self && --self->running_ == 0) {
        Q_EMIT self->changed(false);
    }
}

} // namespace dovrenta
