// Cycles to seconds and back across master-clock changes.
#include "master_clock.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sim {

namespace {

// `from` plus `cycles` rounded up, but never before `now`, and `now` for no span (0, negative,
// NaN). Saturating: a span that does not fit the cycle count must not turn into an undefined
// cast, which on x86 wraps to a cycle in the past and never ends a run.
Cycles cycle_after(Cycles from, double cycles, Cycles now) {
    constexpr Cycles never = std::numeric_limits<Cycles>::max();
    const double span = std::ceil(cycles);
    if (!(span > 0)) return now;
    if (span >= 0x1p64) return never;
    const auto n = static_cast<Cycles>(span);
    return n > never - from ? never : std::max(now, from + n);
}

} // namespace

Cycles MasterClock::cycles_after_seconds(double s) const {
    const Cycles now = scheduler_.now();
    return cycle_after(now, s * static_cast<double>(now_.hz), now);
}

Cycles MasterClock::cycle_at_seconds(double s) const {
    return cycle_after(now_.since, (s - now_.seconds_since) * static_cast<double>(now_.hz),
                       scheduler_.now());
}

Cycles MasterClock::slow_clock_cycles(uint64_t n) const {
    return (n * now_.hz + slow_clock_hz - 1) / slow_clock_hz;
}

void MasterClock::change(uint64_t hz) {
    const Cycles now = scheduler_.now();
    now_ = Setting{now, seconds_at(now), hz};
    ++changes_;
}

} // namespace sim
