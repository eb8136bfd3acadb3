#include "wakeup.h"

#include <algorithm>

#include "host/clock.h"

namespace view {

long long periodToRun(long long targetMs, long long nowMs) {
    // Only a wait cut into steps wakes a whole period early.
    if (targetMs - nowMs >= host::kCommonPeriodMs) return -1;
    return std::max(targetMs, host::periodStartBeforeMs(nowMs));
}

}  // namespace view
