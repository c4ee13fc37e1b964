// The peripheral windows: whole engine pages over the board's bus regions; each 32-bit
// access brings the board's time up to the access's own cycle and goes to the model behind
// the address.
#include "sim/cpu/cpu_impl.h"

#include <utility>

namespace sim {

void Cpu::Impl::map_peripherals() {
    // Whole pages over the bus's regions, neighbouring pages merged into one window.
    std::vector<std::pair<uint64_t, uint64_t>> spans;
    for (const Bus::Region& r : board.bus().regions()) {
        const uint64_t begin = r.base & ~uint64_t{mm::page_size - 1};
        const uint64_t end =
            (uint64_t{r.base} + r.size + mm::page_size - 1) & ~uint64_t{mm::page_size - 1};
        spans.emplace_back(begin, end);
    }
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<uint64_t, uint64_t>> merged;
    for (const auto& s : spans) {
        if (!merged.empty() && s.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, s.second);
        else
            merged.push_back(s);
    }
    windows.reserve(merged.size()); // the engine keeps pointers to the windows
    for (const auto& [begin, end] : merged) {
        Window& w = windows.emplace_back(Window{this, static_cast<uint32_t>(begin), {}});
        for (const Bus::Region& r : board.bus().regions())
            if (r.base >= begin && r.base < end) w.regions.push_back(r);
        engine.map_mmio(
            begin, end - begin,
            [](uc_engine*, uint64_t offset, unsigned size, void* user) -> uint64_t {
                const auto* w = static_cast<const Window*>(user);
                return w->impl->mmio_read(*w, static_cast<uint32_t>(offset), size);
            },
            [](uc_engine*, uint64_t offset, unsigned size, uint64_t value, void* user) {
                const auto* w = static_cast<const Window*>(user);
                w->impl->mmio_write(*w, static_cast<uint32_t>(offset), size,
                                    static_cast<uint32_t>(value));
            },
            &w);
    }
}

uint64_t Cpu::Impl::mmio_read(const Window& window, uint32_t offset, unsigned size) {
    const uint32_t address = window.base + offset;
    if (stop.faulted()) return 0;
    if (size != 4 || address % 4 != 0) {
        fail_access(address, size, "read");
        return 0;
    }
    try {
        board.scheduler().advance_to(time.access_time(address, false));
        const Bus::Region* r = window.find(address);
        // Between the window's devices the bus has nothing either: it reports the address.
        const uint32_t value =
            r ? r->device->read32(address - r->base) : board.bus().read32(address);
        poll.record(address, value, board.scheduler().events_run());
        after_access();
        return value;
    } catch (const std::exception& e) {
        fail_device(e.what());
        return 0;
    }
}

void Cpu::Impl::mmio_write(const Window& window, uint32_t offset, unsigned size, uint32_t value) {
    const uint32_t address = window.base + offset;
    if (stop.faulted()) return;
    if (size != 4 || address % 4 != 0) return fail_access(address, size, "write");
    try {
        board.scheduler().advance_to(time.access_time(address, true));
        if (const Bus::Region* r = window.find(address))
            r->device->write32(address - r->base, value);
        else
            board.bus().write32(address, value);
        ++counts.peripheral_writes;
        if (board.mck_hz() > flash_max_hz(board.flash_wait_states())) check_flash_speed();
        after_access();
    } catch (const std::exception& e) {
        fail_device(e.what());
    }
}

// The master clock outruns the flash at its wait states: the chip would read wrong code. The
// board runs on (the model cannot tell what the chip would read) and says so, once a run.
void Cpu::Impl::check_flash_speed() {
    if (!warnings.empty()) return;
    const unsigned fws = board.flash_wait_states();
    const std::string limit = "FWS " + std::to_string(fws) + " allows at most " +
                              std::to_string(flash_max_hz(fws)) + " Hz";
    board.context().log("CPU", EventWhat::flash_too_slow, board.mck_hz(), limit);
    warnings.push_back("master clock " + std::to_string(board.mck_hz()) +
                       " Hz is too fast for the flash: " + limit + " (from PC " +
                       describe(time.access_pc()) + ")");
}

// A device may have changed the clock or halted the board.
void Cpu::Impl::after_access() {
    if (const unsigned taken = dma.take_cycles()) time.add_extra(taken);
    if (board.halt_reason() || board.mck_hz() != clock_hz || board.context().reset_requested())
        stop.stop(Stop::Why::look_again);
}

} // namespace sim
