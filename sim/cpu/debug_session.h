// A debugger's session with the CPU, made when one attaches: where it wants the run to stop
// (its breakpoints and watchpoints, asked through CpuDebugger), and what the CPU keeps of a
// stop for it: the breakpoint or watch that stopped the engine, the block stopped inside, a
// step under way.
#pragma once

#include "sim/cpu/cpu.h"

#include <unicorn/unicorn.h>

#include <cstdint>
#include <functional>
#include <optional>

namespace sim {

struct DebugSession {
    explicit DebugSession(CpuDebugger& d) : debugger(d) {}

    // The first breakpoint in [begin, end), but for one at `resume_from` (where the run
    // starts, which does not stop it again).
    std::optional<uint32_t> breakpoint_in(uint32_t begin, uint32_t end,
                                          std::optional<uint32_t> resume_from) const;
    // Between slices of a debug run: the stop noted for the debugger, each reported once (the
    // breakpoint hit, else a watched access, stopped at `pc`, else the debugger's own request).
    std::optional<RunResult> take_stop(uint32_t pc);

    CpuDebugger& debugger;
    bool checks = false; // the block hook asks the debugger (breakpoints, steps)
    const std::function<bool()>* stop_requested = nullptr; // during debug_run
    uc_hook watch_hook = 0;                                // RAM accesses, while watching
    bool watched = false;                   // an access hit a watchpoint: stop at next block
    std::optional<uint32_t> hit;            // the breakpoint the engine stopped for
    std::optional<uint32_t> inside_charged; // stopped inside the block charged last, here
    bool stepping = false, step_entered = false, step_crossed = false;
    uint64_t blocks_at_step = 0;
};

} // namespace sim
