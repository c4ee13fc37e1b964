// Breakpoint and watchpoint table.
#include "sim/gdb/stop_points.h"

#include <algorithm>

namespace sim::gdb {
namespace {

bool same(const Watch& a, const Watch& b) {
    return a.address == b.address && a.length == b.length && a.kind == b.kind;
}

} // namespace

bool StopPoints::add_breakpoint(uint32_t address) {
    if (breakpoint_at(address)) return true; // GDB may insert the same one twice
    if (breakpoints_.size() == capacity) return false;
    breakpoints_.push_back(address);
    return true;
}

bool StopPoints::remove_breakpoint(uint32_t address) {
    return std::erase(breakpoints_, address) != 0;
}

bool StopPoints::add_watch(const Watch& watch) {
    if (watch.length == 0 || watches_.size() == capacity) return false;
    watches_.push_back(watch);
    return true;
}

bool StopPoints::remove_watch(const Watch& watch) {
    const auto it = std::find_if(watches_.begin(), watches_.end(),
                                 [&](const Watch& w) { return same(w, watch); });
    if (it == watches_.end()) return false;
    watches_.erase(it);
    return true;
}

bool StopPoints::breakpoint_at(uint32_t pc) const {
    return std::find(breakpoints_.begin(), breakpoints_.end(), pc) != breakpoints_.end();
}

std::optional<uint32_t> StopPoints::first_breakpoint_in(uint32_t begin, uint32_t end) const {
    std::optional<uint32_t> first;
    for (uint32_t b : breakpoints_)
        if (b >= begin && b < end && (!first || b < *first)) first = b;
    return first;
}

std::optional<Watch> StopPoints::watch_hit(uint32_t address, uint32_t length, bool is_write) const {
    for (const Watch& w : watches_) {
        const bool kind_matches = w.kind == Access::access || (w.kind == Access::write) == is_write;
        // Overlap of [address, address+length) and [w.address, w.address+w.length), in 64 bits
        // so a range at the top of the address space does not wrap.
        const uint64_t a = address, w0 = w.address;
        if (kind_matches && a < w0 + w.length && w0 < a + length) return w;
    }
    return std::nullopt;
}

} // namespace sim::gdb
