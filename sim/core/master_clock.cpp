// Cycles to seconds and back across master-clock changes.
#include "master_clock.h"

#include <cmath>

namespace sim {

double MasterClock::seconds_at(Cycles c) const {
    // Signed: a cycle before the last change is extrapolated back at today's clock.
    auto since = static_cast<int64_t>(c - since_);
    return seconds_since_ + static_cast<double>(since) / static_cast<double>(hz_);
}

Cycles MasterClock::cycles_after_seconds(double s) const {
    return scheduler_.now() + static_cast<Cycles>(std::ceil(s * static_cast<double>(hz_)));
}

Cycles MasterClock::slow_clock_cycles(uint64_t n) const {
    return (n * hz_ + slow_clock_hz - 1) / slow_clock_hz;
}

void MasterClock::change(uint64_t hz) {
    Cycles now = scheduler_.now();
    seconds_since_ = seconds_at(now);
    since_ = now;
    hz_ = hz;
}

} // namespace sim
