// What the CPU asks a debugger attached to it (sim/cpu/debug_support.cpp): where execution
// must stop. The machine's GDB target (sim/machine/gdb_target.h) answers from GDB's table.
#pragma once

#include <cstdint>
#include <optional>

namespace sim {

class CpuDebugger {
  public:
    virtual ~CpuDebugger() = default;

    // Asked only while has_breakpoints(): the first breakpoint in [begin, end).
    virtual bool has_breakpoints() const = 0;
    virtual std::optional<uint32_t> first_breakpoint_in(uint32_t begin, uint32_t end) const = 0;
    // Asked for every RAM access while has_watches(); true when the access of `length` bytes
    // at `address` hits a watchpoint (the debugger keeps which one).
    virtual bool has_watches() const = 0;
    virtual bool watch_hit(uint32_t address, uint32_t length, bool is_write) = 0;
};

} // namespace sim
