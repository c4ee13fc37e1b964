// The board's time brought up to the CPU's count: the CPU's count runs ahead within a slice,
// and the scheduler catches it up (the events due run, each at its own cycle) before each
// peripheral access, before a block when an event is due, and after the engine stops; the DMA
// channels' bus cycles are charged to the count, and what a device did that the run loop must
// see (a new master clock, a halt, a reset asked for) stops the engine.
#pragma once

#include "sim/board/board.h"
#include "sim/cpu/block_timeline.h"
#include "sim/cpu/dma_port.h"
#include "sim/cpu/fault_reports.h"
#include "sim/cpu/slice.h"
#include "sim/cpu/stop_state.h"

namespace sim {

class BoardSync {
  public:
    // The board and the CPU's parts, which outlive it.
    BoardSync(Board& board, BlockTimeline& time, DmaPort& dma, StopState& stop,
              FaultReports& faults, const Slice& slice)
        : board_(board), time_(time), dma_(dma), stop_(stop), faults_(faults), slice_(slice) {}

    // The board's time up to the CPU's count; a device's error is a fault.
    void catch_up();
    // After a peripheral access or the events run: a device may have taken bus cycles, changed
    // the clock, halted the board or asked for a reset. Inline: every access.
    void after_access() {
        if (const unsigned taken = dma_.take_cycles()) time_.add_extra(taken);
        if (board_.halt_reason() || board_.mck_hz() != slice_.clock_hz ||
            board_.context().reset_requested())
            stop_.stop(Stop::Why::look_again);
    }
    // Before the block the engine enters: the events due by now; false when the engine must
    // stop instead (the slice's end, or an event that the run loop must see).
    [[gnu::noinline]] bool run_due_events();

  private:
    Board& board_;
    BlockTimeline& time_;
    DmaPort& dma_;
    StopState& stop_;
    FaultReports& faults_;
    const Slice& slice_;
};

} // namespace sim
