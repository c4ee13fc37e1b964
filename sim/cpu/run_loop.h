// The run loop: a run in slices of the engine's execution, each ended by the block hook at the
// slice's end or when an event needs the loop (a halt, a new master clock, a reset asked for);
// between slices the board catches up, the reason the engine stopped is read, and the
// progress report runs. It carries out the reset controller's resets between two blocks.
#pragma once

#include "sim/board/board.h"
#include "sim/cpu/block_hook.h"
#include "sim/cpu/block_timeline.h"
#include "sim/cpu/board_sync.h"
#include "sim/cpu/cpu_types.h"
#include "sim/cpu/debug_session.h"
#include "sim/cpu/engine.h"
#include "sim/cpu/flash_latch.h"
#include "sim/cpu/flash_speed.h"
#include "sim/cpu/slice.h"
#include "sim/cpu/stop_state.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace sim {

class RunLoop {
  public:
    // The board and the CPU's parts, which outlive the loop.
    RunLoop(Board& board, Engine& engine, BlockTimeline& time, StopState& stop, Slice& slice,
            FlashLatch& latch, BoardSync& sync, BlockHook& blocks, FlashSpeedCheck& flash_speed)
        : board_(board), engine_(engine), time_(time), stop_(stop), slice_(slice), latch_(latch),
          sync_(sync), blocks_(blocks), flash_speed_(flash_speed) {}

    // `seconds` more of emulated time, or until the PC arrives at `stop_at`.
    RunResult run(double seconds, std::optional<uint32_t> stop_at);
    // Once the engine has stopped with `err`: the result of a fault or a wait for ever.
    std::optional<RunResult> stop_result(uc_err err);

    // The reset controller's reset of `what` (DeviceContext's reset bits).
    void reset_board(uint32_t what);
    // Supervisor mode, interrupts masked, at the reset vector, the processor's fault forgotten.
    void reset_processor();

    // Called between slices, about every `every_seconds` of emulated time; nullptr: none.
    void set_progress(std::function<void()> report, double every_seconds) {
        progress_ = std::move(report);
        progress_every_ = every_seconds;
    }
    // From now on the debugger's session has its say between slices.
    void attach(DebugSession& session) { debug_ = &session; }

  private:
    bool holds_block() const { return debug_ && debug_->holds_block(); }

    Board& board_;
    Engine& engine_;
    BlockTimeline& time_;
    StopState& stop_;
    Slice& slice_;
    FlashLatch& latch_;
    BoardSync& sync_;
    BlockHook& blocks_;
    FlashSpeedCheck& flash_speed_;
    DebugSession* debug_ = nullptr; // while a debugger is attached
    std::function<void()> progress_;
    double progress_every_ = 0.05;
};

} // namespace sim
