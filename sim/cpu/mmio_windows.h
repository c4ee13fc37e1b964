// The peripheral windows: whole engine pages over the board's bus regions, neighbouring pages
// merged into one window; each 32-bit access brings the board's time up to the access's own
// cycle and goes to the model behind the address. The windows are the engine's MMIO callbacks'
// own data, mapped when they are made.
#pragma once

#include "sim/board/board.h"
#include "sim/core/bus.h"
#include "sim/cpu/block_timeline.h"
#include "sim/cpu/board_sync.h"
#include "sim/cpu/cpu_types.h"
#include "sim/cpu/engine.h"
#include "sim/cpu/fault_reports.h"
#include "sim/cpu/flash_speed.h"
#include "sim/cpu/poll_detector.h"
#include "sim/cpu/stop_state.h"

#include <cstdint>
#include <vector>

namespace sim {

class MmioWindows {
  public:
    // Maps the windows of the board's bus into the engine; the board and the CPU's parts
    // outlive them, and the engine is not started after they are gone.
    MmioWindows(Board& board, Engine& engine, BlockTimeline& time, StopState& stop,
                PollDetector& poll, RunCounts& counts, BoardSync& sync, FaultReports& faults,
                FlashSpeedCheck& flash_speed);
    MmioWindows(const MmioWindows&) = delete; // the engine points to the windows
    MmioWindows& operator=(const MmioWindows&) = delete;

  private:
    // A window keeps its own regions so that an access searches only the devices on its pages
    // (the LCD's ports share one with the interrupt controller, the debug unit and the clocks),
    // and the region its last access found, which most accesses find again (the LCD's port).
    struct Window {
        MmioWindows* owner;
        uint32_t base;
        std::vector<Bus::Region> regions;
        mutable const Bus::Region* last = nullptr;

        const Bus::Region* find(uint32_t address) const {
            if (last && address - last->base < last->size) return last;
            const Bus::Region* r = Bus::find_in(regions, address);
            if (r) last = r;
            return r;
        }
    };
    uint64_t read(const Window& window, uint32_t offset, unsigned size);
    void write(const Window& window, uint32_t offset, unsigned size, uint32_t value);

    Board& board_;
    BlockTimeline& time_;
    StopState& stop_;
    PollDetector& poll_;
    RunCounts& counts_;
    BoardSync& sync_;
    FaultReports& faults_;
    FlashSpeedCheck& flash_speed_;
    std::vector<Window> windows_;
};

} // namespace sim
