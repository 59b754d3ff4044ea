/*
 * Gives a running build its access to the container, for as long as that build is current. Every
 * operation here goes through core(), which checks the shared generation flag first.
 */
#include "core/state/ref.h"

namespace dovrenta {

Ref::Ref(state_detail::ContainerCore* core, state_detail::ElementBase* element,
    std::shared_ptr<state_detail::GenerationState> generation)
    : core_(core)
    , element_(element)
    , generation_(std::move(generation))
{ }

Ref::~Ref() = default;

state_detail::ContainerCore& Ref::core() const
{
    // A coroutine may still hold this Ref after a co_await; once its build has ended, the call
    // throws.
    if (!generation_->alive) {
        throw ProviderDisposedError(QStringLiteral(
            "Ref of %1 used after its build ended (rebuilt, invalidated or container destroyed)")
                                        .arg(element_->id().describe())
                                        .toStdString());
    }
    return *core_;
}

void Ref::invalidate(const state_detail::ProviderBase& provider)
{
    core().invalidate(provider.id());
}

void Ref::invalidate(const state_detail::FamilyBase& family)
{
    core().invalidateFamily(family.identity().get());
}

void Ref::invalidateSelf()
{
    core().invalidate(*element_);
}

void Ref::onDispose(std::function<void()> callback)
{
    // The element is kept across rebuilds, so without the check in core() a stale run could add
    // its callback to a newer build.
    core().addOnDispose(*element_, std::move(callback));
}

} // namespace dovrenta
