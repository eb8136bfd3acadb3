#pragma once

namespace view {

// The clock's rule for a wake-up. A platform's timer, armed for the period
// at `targetMs`, fired at `nowMs`: the period the scheduler runs now, or -1
// when the timer fired a whole period early (a long wait taken in steps) and
// is to be armed again. A timer that fires a little early runs its period as
// if on time. One that fires late runs the period it is in, once: each timer
// ticks once, and the periods missed meanwhile (a busy machine, a background
// tab) are dropped, never replayed.
long long periodToRun(long long targetMs, long long nowMs);

}  // namespace view
