/*
 * Ties a notifier to the build that made it: attach() stores that build's Ref, and the accessors
 * answer from it.
 */
#include "core/state/notifier.h"

namespace dovrenta {

NotifierBase::NotifierBase() = default;

NotifierBase::~NotifierBase() = default;

Ref& NotifierBase::ref() const
{
    if (!ref_) {
        throw std::logic_error("Notifier::ref() used in the constructor; use build()");
    }
    ref_->core(); // throws ProviderDisposedError once this notifier was replaced
    return *ref_;
}

bool NotifierBase::alive() const
{
    // ref_ stays null until attach(), which runs after construction, so the constructor sees false
    // here.
    return ref_ && ref_->alive();
}

Lifetime NotifierBase::lifetime() const
{
    return ref_ ? ref_->lifetime() : Lifetime();
}

void NotifierBase::attach(std::shared_ptr<Ref> ref)
{
    ref_ = std::move(ref);
}

} // namespace dovrenta

#include "moc_notifier.cpp"
