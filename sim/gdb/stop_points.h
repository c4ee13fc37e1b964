// The debugger's breakpoints and watchpoints, in a small table that the run loop consults:
// breakpoint_at before an instruction runs, watch_hit after a memory access.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace sim::gdb {

enum class Access { write, read, access };

struct Watch {
    uint32_t address;
    uint32_t length;
    Access kind; // write: stores; read: loads; access: both
};

class StopPoints {
  public:
    // As many as GDB may ask for in practice; more is refused (GDB then says so).
    static constexpr std::size_t capacity = 32;

    bool add_breakpoint(uint32_t address);
    bool remove_breakpoint(uint32_t address);
    bool add_watch(const Watch& watch);
    bool remove_watch(const Watch& watch);

    // For a run loop's fast path: nothing to look for at all, or no memory access to check.
    bool empty() const { return breakpoints_.empty() && watches_.empty(); }
    bool has_watches() const { return !watches_.empty(); }

    bool breakpoint_at(uint32_t pc) const;
    // The first breakpoint in [begin, end), for a run loop that sees whole blocks.
    std::optional<uint32_t> first_breakpoint_in(uint32_t begin, uint32_t end) const;
    // The watchpoint that an access of `length` bytes at `address` by a load (`is_write`
    // false) or a store hits, if any.
    std::optional<Watch> watch_hit(uint32_t address, uint32_t length, bool is_write) const;

  private:
    std::vector<uint32_t> breakpoints_;
    std::vector<Watch> watches_;
};

} // namespace sim::gdb
