// The virtual board's time base: master-clock cycles (the scheduler's count) turned into
// emulated seconds across every change of the master-clock frequency.
#pragma once

#include "sim/core/scheduler.h"

#include <cstdint>

namespace sim {

class MasterClock {
  public:
    static constexpr uint64_t slow_clock_hz = 32768;

    explicit MasterClock(const Scheduler& scheduler) : scheduler_(scheduler) {}

    // Master clock now: the slow clock after reset until the PMC switches it.
    uint64_t hz() const { return hz_; }
    // Emulated seconds since reset, integrated across clock changes.
    double seconds() const { return seconds_at(scheduler_.now()); }
    // The same for a cycle count at or after the last clock change. Inline: the LCD's timing
    // checks ask it at every edge of the write strobe.
    double seconds_at(Cycles c) const {
        // Signed: a cycle before the last change is extrapolated back at today's clock.
        auto since = static_cast<int64_t>(c - since_);
        return seconds_since_ + static_cast<double>(since) / static_cast<double>(hz_);
    }
    // The cycle at which `s` more emulated seconds have passed, at today's clock; the last
    // cycle there is for a span beyond the count, now for none (0, negative, NaN).
    Cycles cycles_after_seconds(double s) const;
    // The cycle at which the emulated time since reset reaches `s`, at today's clock (rounded
    // up; now for a time already reached): the same cycle whenever it is asked before the next
    // clock change, however many times a run stops and goes on on its way there.
    Cycles cycle_at_seconds(double s) const;
    // Master-clock cycles that n slow-clock cycles take at today's clock (rounded up).
    Cycles slow_clock_cycles(uint64_t n) const;

    // The master clock runs at `hz` from now on.
    void change(uint64_t hz);

  private:
    const Scheduler& scheduler_;
    uint64_t hz_ = slow_clock_hz;
    // The clock in force since since_ (cycle), when seconds_since_ had passed.
    Cycles since_ = 0;
    double seconds_since_ = 0;
};

} // namespace sim
