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

BusyState::Ending::~Ending()
{
    if (state && --state->running_ == 0) {
        Q_EMIT state->changed(false);
    }
}

} // namespace dovrenta

#include "moc_busy_state.cpp"
