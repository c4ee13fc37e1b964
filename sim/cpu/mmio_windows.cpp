// The peripheral windows' mapping and their accesses: each goes to the model behind the
// address at the access's own cycle.
#include "sim/cpu/mmio_windows.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace sim {

// Maps the board's bus regions into the engine as page-aligned windows and serves the accesses
// that land in them. The constructor rounds, sorts and merges the regions, then registers
// callbacks that receive their Window as user data and forward to read or write. Both reject bad
// accesses, advance the board's scheduler to the access's cycle, call the device, and finish with
// the board sync. A device's exception becomes a device fault.
MmioWindows::MmioWindows(Board& board, Engine& engine, BlockTimeline& time, StopState& stop,
                         PollDetector& poll, RunCounts& counts, BoardSync& sync,
                         FaultReports& faults, FlashSpeedCheck& flash_speed)
    : board_(board), time_(time), stop_(stop), poll_(poll), counts_(counts), sync_(sync),
      faults_(faults), flash_speed_(flash_speed) {
    namespace mm = memory_map;
    // Whole pages over the bus's regions, neighbouring pages merged into one window.
    std::vector<std::pair<uint64_t, uint64_t>> spans;
    for (const Bus::Region& r : board.bus().regions()) {
        const uint64_t begin = r.base & ~uint64_t{mm::page_size - 1};
        // Computed in 64 bits because a region on the last page ends at 0x100000000, which would
        // wrap to 0 in 32.
        const uint64_t end =
            (uint64_t{r.base} + r.size + mm::page_size - 1) & ~uint64_t{mm::page_size - 1};
        spans.emplace_back(begin, end);
    }
    // The merge compares each span only with the last merged one, which works only in order of
    // start address.
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<uint64_t, uint64_t>> merged;
    for (const auto& s : spans) {
        // Equality counts too, so pages that merely touch share a window; devices on the same page
        // must, as a page can be mapped only once.
        if (!merged.empty() && s.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, s.second);
        else
            merged.push_back(s);
    }
    windows_.reserve(merged.size()); // the engine keeps pointers to the windows
    for (const auto& [begin, end] : merged) {
        Window& w = windows_.emplace_back(Window{this, static_cast<uint32_t>(begin), {}});
        for (const Bus::Region& r : board.bus().regions())
            if (r.base >= begin && r.base < end) w.regions.push_back(r);
        engine.map_mmio(
            begin, end - begin,
            [](uc_engine*, uint64_t offset, unsigned size, void* user) -> uint64_t {
                const auto* w = static_cast<const Window*>(user);
                return w->owner->read(*w, static_cast<uint32_t>(offset), size);
            },
            [](uc_engine*, uint64_t offset, unsigned size, uint64_t value, void* user) {
                const auto* w = static_cast<const Window*>(user);
                w->owner->write(*w, static_cast<uint32_t>(offset), size,
                                static_cast<uint32_t>(value));
            },
            &w);
    }
}

uint64_t MmioWindows::read(const Window& window, uint32_t offset, unsigned size) {
    const uint32_t address = window.base + offset;
    // After a fault the rest of the block may still run; its accesses must not reach the devices.
    if (stop_.faulted()) return 0;
    if (size != 4 || address % 4 != 0) {
        faults_.narrow_access(address, size, "read");
        return 0;
    }
    try {
        // Time moves first, so that the device answers with its state at this cycle, after the
        // events due by then.
        board_.scheduler().advance_to(time_.access_time(address, false));
        const Bus::Region* r = window.find(address);
        // Between the window's devices the bus has nothing either: it reports the address.
        const uint32_t value =
            r ? r->device->read32(address - r->base) : board_.bus().read32(address);
        poll_.record(address, value, board_.scheduler().events_run());
        sync_.after_access();
        return value;
    } catch (const std::exception& e) {
        // Caught here because an exception must not unwind through the engine's C frames.
        faults_.device(e.what());
        return 0;
    }
}

void MmioWindows::write(const Window& window, uint32_t offset, unsigned size, uint32_t value) {
    const uint32_t address = window.base + offset;
    if (stop_.faulted()) return;
    if (size != 4 || address % 4 != 0) return faults_.narrow_access(address, size, "write");
    try {
        board_.scheduler().advance_to(time_.access_time(address, true));
        if (const Bus::Region* r = window.find(address))
            r->device->write32(address - r->base, value);
        else
            board_.bus().write32(address, value);
        // Reached only when the device took the store without throwing.
        ++counts_.peripheral_writes;
        // Checked after the store, which may itself have changed the clock or the wait states.
        if (flash_too_slow(board_)) flash_speed_.warn();
        sync_.after_access();
    } catch (const std::exception& e) {
        faults_.device(e.what());
    }
}

} // namespace sim
