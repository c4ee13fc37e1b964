// The real wall clock: steady_clock and a thread sleep.
#include "sim/live/wall_clock.h"

#include <thread>

namespace sim {

SteadyWallClock::time_point SteadyWallClock::now() {
    return std::chrono::steady_clock::now();
}

void SteadyWallClock::sleep_until(time_point t) {
    std::this_thread::sleep_until(t);
}

} // namespace sim
