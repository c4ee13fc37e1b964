// The virtual board's time base: master-clock cycles (the scheduler's count) turned into
// emulated seconds across every change of the master-clock frequency.
#pragma once

#include "sim/core/scheduler.h"

#include <cstdint>

namespace sim {

class MasterClock {
  public:
    static constexpr uint64_t slow_clock_hz = 32768;

    // One setting of the clock: its frequency, from cycle `since`, when `seconds_since` had
    // passed. A reader that keeps cycle counts keeps the setting they were taken under.
    struct Setting {
        Cycles since = 0;
        double seconds_since = 0;
        uint64_t hz = slow_clock_hz;

        // Emulated seconds at cycle c under this setting. Signed: a cycle before `since` is
        // extrapolated back at this clock.
        double seconds_at(Cycles c) const {
            auto cycles = static_cast<int64_t>(c - since);
            return seconds_since + static_cast<double>(cycles) / static_cast<double>(hz);
        }
    };

    explicit MasterClock(const Scheduler& scheduler) : scheduler_(scheduler) {}

    // Master clock now: the slow clock after reset until the PMC switches it.
    uint64_t hz() const { return now_.hz; }
    const Setting& setting() const { return now_; }
    // How many times the clock has changed: one compare tells a reader that keeps cycle counts
    // whether the setting they were taken under still holds.
    uint64_t changes() const { return changes_; }
    // Emulated seconds since reset, integrated across clock changes.
    double seconds() const { return seconds_at(scheduler_.now()); }
    // The same for a cycle count at or after the last clock change.
    double seconds_at(Cycles c) const { return now_.seconds_at(c); }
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
    Setting now_; // the clock in force
    uint64_t changes_ = 0;
};

} // namespace sim
