// Holds emulated time to wall time x speed at the run loop's slice boundaries: never ahead of
// it (the pacer sleeps until the wall clock catches up); when behind, the board runs flat out
// and the lag is recorded. No speed: as fast as the host can, the pacer never waits.
#pragma once

#include "sim/live/wall_clock.h"

#include <optional>

namespace sim {

class Pacer {
  public:
    // The speeds a run may be held to: slower leaves nothing to watch, faster nothing to pace.
    static constexpr double min_speed = 1e-3;
    static constexpr double max_speed = 1e6;

    // speed: emulated seconds per wall second, from min_speed to max_speed
    // (std::invalid_argument otherwise). Emulated time 0 is pinned to the clock's now().
    Pacer(std::optional<double> speed, WallClock& clock);

    // The run has reached emulated_seconds: sleep until wall time x speed is there too, but
    // for at most at_most, or, when it is already past, note by how much the board is behind.
    // True once wall time is there (the next slice may run); false after a sleep cut short,
    // so that a caller with a stop to look at and requests to serve can come back.
    bool reached(double emulated_seconds,
                 WallClock::time_point::duration at_most = WallClock::time_point::duration::max());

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
