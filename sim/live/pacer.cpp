// Comparing emulated time with the wall clock and sleeping off the difference.
#include "sim/live/pacer.h"

#include <cmath>
#include <stdexcept>

namespace sim {

Pacer::Pacer(std::optional<double> speed, WallClock& clock)
    : speed_(speed), clock_(clock), start_(clock.now()) {
    if (speed_ && !(std::isfinite(*speed_) && *speed_ > 0))
        throw std::invalid_argument("--speed: " + std::to_string(*speed_) +
                                    " is not a positive number of emulated seconds per second");
}

void Pacer::reached(double emulated_seconds) {
    if (!speed_) return;
    const auto due = start_ + std::chrono::duration_cast<WallClock::time_point::duration>(
                                  std::chrono::duration<double>(emulated_seconds / *speed_));
    const auto now = clock_.now();
    if (due > now) {
        current_lag_ = 0;
        clock_.sleep_until(due);
        return;
    }
    current_lag_ = std::chrono::duration<double>(now - due).count();
    if (current_lag_ > worst_lag_) worst_lag_ = current_lag_;
}

} // namespace sim
