// Why the engine stopped: nothing (the run goes on with the next slice) or one reason. Several
// may arise before the engine has stopped (an access faults after a poll was found); the
// gravest is kept, and of two faults the first. A fault stays until the processor's reset.
// Beside it, the address a run must stop at and the one it resumes from.
#pragma once

#include "sim/cpu/fault.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace sim {

struct Stop {
    // From the least grave.
    enum class Why : uint8_t {
        look_again,     // an access changed the master clock or halted the board
        debugger,       // before a block, for the debugger (a breakpoint, a watch, a step's end)
        reached,        // pc: the address the run was to stop at
        waits_for_ever, // pc: the poll's block; polled: the register it reads
        fault,          // fault
    };
    Why why;
    uint32_t pc = 0;
    uint32_t polled = 0;
    std::optional<Fault> fault = {};
};

class StopState {
  public:
    // Inline: asked at every block and peripheral access.
    bool stopped() const { return stop_.has_value(); }
    bool faulted() const { return stop_ && stop_->why == Stop::Why::fault; }
    const std::optional<Stop>& stop() const { return stop_; }

    void stop(Stop s) {
        if (!stop_ || stop_->why < s.why) stop_ = std::move(s);
    }
    void stop(Stop::Why why) { stop(Stop{why}); }
    void fail(Fault f) { stop(Stop{Stop::Why::fault, 0, 0, std::move(f)}); }
    // A slice begins, or its reason has been dealt with: all but a fault is forgotten.
    void go_on() {
        if (!faulted()) stop_.reset();
    }
    // The processor's reset: the fault is forgotten too.
    void reset() {
        stop_.reset();
        resume_from.reset();
    }
    // The reason as it stands, to be put back after a start of the engine that must run
    // nothing (see restore).
    std::optional<Stop> save() const { return stop_; }
    void restore(std::optional<Stop> saved) { stop_ = std::move(saved); }

    // The address the run stops at, before executing it; none: no such stop.
    std::optional<uint32_t> target;
    // Where the last run stopped at its target or breakpoint (or where a debug run starts): the
    // first block of the next run starts there and must run, not stop again.
    std::optional<uint32_t> resume_from;
    bool reaches(uint32_t address) const { return target == address && resume_from != address; }

  private:
    std::optional<Stop> stop_;
};

} // namespace sim
