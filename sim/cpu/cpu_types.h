// The values the CPU's face (cpu.h) and its parts share: the registers by name, the processor
// modes, what a run ended with, and the counts of what it ran.
#pragma once

#include "sim/cpu/fault.h"

#include <cstdint>
#include <optional>
#include <string>

namespace sim {

enum class Reg { r0, r1, r2, r3, r4, r5, r6, r7, r8, r9, r10, r11, r12, sp, lr, pc, cpsr };

// Processor modes by their CPSR mode bits.
enum class Mode : uint32_t {
    user = 0x10,
    fiq = 0x11,
    irq = 0x12,
    supervisor = 0x13,
    abort = 0x17,
    undefined = 0x1B,
    system = 0x1F,
};

struct RunResult {
    enum class End {
        time_limit,     // the emulated time given has passed
        reached,        // execution arrived at the address asked for (not yet executed)
        waits_for_ever, // the firmware polls a register that nothing will ever change
        fault,          // see fault
        // Only in runs under a debugger (debug_run, step):
        watched,     // an access hit a watchpoint; pc: where execution stopped after it
        interrupted, // the debugger asked the run to stop
        stepped,     // the one instruction of a step ran
    };
    End end;
    std::optional<Fault> fault = {}; // End::fault
    // End::waits_for_ever: the poll's block and the register it polls; End::reached: the
    // address.
    uint32_t pc = 0;
    uint32_t polled = 0;
    // One line for people, filled in by the machine (sim/machine): the fault's text, the poll
    // and the register it polls, the address reached, or "time limit".
    std::string reason = {};

    bool faulted() const { return end == End::fault; }
};

// The CPU's counts of blocks run and peripheral writes: a block put back to its start takes
// its own back.
struct RunCounts {
    uint64_t blocks = 0;
    uint64_t peripheral_writes = 0;
};

} // namespace sim
