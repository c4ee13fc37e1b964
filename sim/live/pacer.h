// Holds emulated time to wall time x speed at the run loop's slice boundaries: never ahead of
// it (the pacer sleeps until the wall clock catches up); when behind, the board runs flat out
// and the lag is recorded. No speed: as fast as the host can, the pacer never waits.
#pragma once

#include "sim/live/wall_clock.h"

#include <optional>

namespace sim {

class Pacer {
  public:
    // speed: emulated seconds per wall second (> 0, finite; std::invalid_argument otherwise).
    // Emulated time 0 is pinned to the clock's now().
    Pacer(std::optional<double> speed, WallClock& clock);

    // The run has reached emulated_seconds: sleep until wall time x speed is there too, or,
    // when it is already past, note by how much the board is behind.
    void reached(double emulated_seconds);

    // Wall seconds by which the board trailed at the last boundary (0 when it was on time),
    // and the most it ever trailed.
    double current_lag() const { return current_lag_; }
    double worst_lag() const { return worst_lag_; }
    std::optional<double> speed() const { return speed_; }

  private:
    std::optional<double> speed_;
    WallClock& clock_;
    WallClock::time_point start_;
    double current_lag_ = 0;
    double worst_lag_ = 0;
};

} // namespace sim
