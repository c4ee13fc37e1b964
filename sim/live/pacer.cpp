// Comparing emulated time with the wall clock and sleeping off the difference.
#include "sim/live/pacer.h"

#include <stdexcept>

namespace sim {

Pacer::Pacer(std::optional<double> speed, WallClock& clock)
    : speed_(speed), clock_(clock), start_(clock.now()) {
    if (speed_ && !(*speed_ >= min_speed && *speed_ <= max_speed))
        throw std::invalid_argument("--speed: not a number from 0.001 to 1000000");
}

bool Pacer::reached(double emulated_seconds, WallClock::time_point::duration at_most) {
    if (!speed_) return true;
    const auto due = start_ + std::chrono::duration_cast<WallClock::time_point::duration>(
                                  std::chrono::duration<double>(emulated_seconds / *speed_));
    const auto now = clock_.now();
    if (due > now) {
        current_lag_ = 0;
        const bool whole = due - now <= at_most;
        clock_.sleep_until(whole ? due : now + at_most);
        return whole;
    }
    current_lag_ = std::chrono::duration<double>(now - due).count();
    if (current_lag_ > worst_lag_) worst_lag_ = current_lag_;
    return true;
}

} // namespace sim
