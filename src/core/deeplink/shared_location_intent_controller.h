#pragma once

#include "core/engine/method_channel.h"
#include "core/state/providers.h"
#include "core/utils/map_coordinates.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace dovrenta {

// The location shared in last. A new arrival is a state with a location and a
// sequence other than the one before, so the same text shared twice arrives
// twice; clearing drops the location and keeps the sequence.
struct SharedLocationIntentState {
    std::optional<SharedMapLocation> location;
    int sequence = 0;

    bool operator==(const SharedLocationIntentState&) const = default;
};

// Where map locations shared from other applications enter: the host hands
// their texts over the shared-location channel (the one waiting at start,
// then every later one). Each non-blank text becomes the pending location;
// the root view opens it and clears it. This class never navigates.
class SharedLocationIntentController : public Notifier<SharedLocationIntentState> {
public:
    // The channel on which the host passes shared texts.
    static const QString channelName;

    SharedLocationIntentState build() override;

    // Drops the pending location; the sequence stays.
    void clear();

private:
    void publish(const QString& text);
    QCoro::Task<> loadInitialLocation(MethodChannel channel);
};

inline const NotifierProvider<SharedLocationIntentController> sharedLocationIntentControllerProvider {
    "sharedLocationIntentControllerProvider"
};

} // namespace dovrenta
