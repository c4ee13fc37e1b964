// The CPU's runs and single steps under a debugger, made when one attaches, with its session
// (debug_session.h): a debug run is the run loop's run in short slices that then steps up to a
// breakpoint or watched access inside a block; a step is one instruction run by the engine with
// the board brought up to its time.
#pragma once

#include "sim/board/board.h"
#include "sim/cpu/block_hook.h"
#include "sim/cpu/block_timeline.h"
#include "sim/cpu/board_sync.h"
#include "sim/cpu/cpu_debugger.h"
#include "sim/cpu/cpu_types.h"
#include "sim/cpu/debug_session.h"
#include "sim/cpu/engine.h"
#include "sim/cpu/run_loop.h"
#include "sim/cpu/slice.h"
#include "sim/cpu/stop_state.h"

#include <functional>

namespace sim {

class DebugRuns {
  public:
    // The board and the CPU's parts, which outlive the debugger's runs; the session is told to
    // the block hook and the run loop, which ask it from now on.
    DebugRuns(CpuDebugger& debugger, Board& board, Engine& engine, BlockTimeline& time,
              StopState& stop, Slice& slice, BoardSync& sync, BlockHook& blocks, RunLoop& loop);
    DebugRuns(const DebugRuns&) = delete;
    DebugRuns& operator=(const DebugRuns&) = delete;

    const DebugSession& session() const { return session_; }
    // Cpu::debug_run and Cpu::step (cpu.h says what they do).
    RunResult run(double seconds, const std::function<bool()>& stop_requested);
    RunResult step();

  private:
    RunResult step_one();
    // A watchpoint's block put back to its start, stepped up to the access.
    RunResult step_to_watch();
    void start_where_stopped();

    DebugSession session_;
    Board& board_;
    Engine& engine_;
    BlockTimeline& time_;
    StopState& stop_;
    Slice& slice_;
    BoardSync& sync_;
    BlockHook& blocks_;
    RunLoop& loop_;
};

} // namespace sim
