// A debugger's session with the CPU, made when one attaches: where it wants the run to stop
// (its breakpoints and watchpoints, asked through CpuDebugger), and what the CPU keeps of a
// stop for it: the breakpoint or watch that stopped the engine, the block stopped inside, a
// step under way, and while watching the start of the block running.
#pragma once

#include "sim/cpu/block_timeline.h"
#include "sim/cpu/cpu_debugger.h"
#include "sim/cpu/cpu_types.h"

#include <unicorn/unicorn.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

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

    // While watching (watch_stops.cpp): the start of the block running and the RAM it wrote,
    // to put a block that hit back and step it up to the access.
    struct WatchStart {
        std::array<uint32_t, 17> regs{}; // r0-r15, CPSR
        uint32_t address = 0, size = 0;
        BlockTimeline::Mark time{};
        uint64_t blocks = 0, peripheral_writes = 0;
        bool valid = false;
    };
    struct RamWrite {
        uint32_t address;
        unsigned size;
        std::array<uint8_t, 8> old;
    };
    WatchStart watch_start;
    std::vector<RamWrite> ram_writes;
    bool roll_back = false; // the block that hit goes back to its start and is stepped
};

} // namespace sim
