// The slice of a run under way: the cycles at which the block hook hands the engine back to the
// run loop, and the master clock the slice began at (a new one sends the run back to the loop).
#pragma once

#include "sim/core/scheduler.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace sim {

struct Slice {
    static constexpr Cycles never = std::numeric_limits<Cycles>::max();

    Cycles limit = never;  // the run's time limit, at today's clock
    Cycles end = never;    // the earlier of the time limit and the next progress report
    uint64_t clock_hz = 0; // master clock when the slice began

    // Stop before the first block at or after this. Asked afresh at every block: any access
    // may have scheduled or cancelled events, and the answer is a few loads.
    Cycles deadline(const Scheduler& scheduler) const {
        return std::min(scheduler.next_due().value_or(never), end);
    }
};

} // namespace sim
