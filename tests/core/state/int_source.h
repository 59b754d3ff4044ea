#pragma once

#include "core/state/notifier.h"

namespace dovrenta::test {

// A notifier of one number, set from the test; it starts at `initial`.
template <int initial = 0> class IntSourceOf : public Notifier<int> {
public:
    int build() override { return initial; }
    void set(int value) { setState(value); }
};

using IntSource = IntSourceOf<>;

} // namespace dovrenta::test
