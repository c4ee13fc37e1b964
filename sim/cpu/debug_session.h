// A debugger's session with the CPU, made when one attaches: where it wants the run to stop
// (its breakpoints and watchpoints, asked through CpuDebugger), and what the CPU keeps of a
// stop for it: the breakpoint or watch that stopped the engine, the block stopped inside, a
// step under way, and while watching the start of the block running, to put a block that hit
// back there (watch_stops.cpp). It acts on the CPU's engine, block time line and stop state.
#pragma once

#include "sim/cpu/block_timeline.h"
#include "sim/cpu/cpu_debugger.h"
#include "sim/cpu/cpu_types.h"
#include "sim/cpu/engine.h"
#include "sim/cpu/stop_state.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace sim {

class DebugSession {
  public:
    // engine, time and stop: the CPU's, which outlive the session.
    DebugSession(CpuDebugger& debugger, Engine& engine, BlockTimeline& time, StopState& stop)
        : debugger_(debugger), engine_(engine), time_(time), stop_(stop) {}
    DebugSession(const DebugSession&) = delete;
    DebugSession& operator=(const DebugSession&) = delete;

    // A debug run or a step starts at `pc`: a stop inside a block holds only while the PC is
    // still there, and RAM accesses reach the debugger only while it watches some.
    void begin(uint32_t pc);
    // A debug run: the block hook asks the session while it has breakpoints, watches or a
    // block stopped inside; stop_requested (which must outlive the run) is asked between
    // slices, which stay short meanwhile.
    void begin_run(const std::function<bool()>& stop_requested);
    // The run or step is over: the block hook asks nothing more.
    void end() {
        checks_ = false;
        stop_requested_ = nullptr;
    }
    // A PC the debugger set off a word: the fault the chip's fetch would be, and nothing runs.
    std::optional<RunResult> unaligned_start();
    // After a run or step that faulted: the PC the debugger is shown, the fault's own.
    void show_fault_pc(const RunResult& r);
    bool checks() const { return checks_; }
    bool watching() const { return watch_hook_ != 0; }
    bool keeps_slices_short() const { return stop_requested_ != nullptr; }

    // The first breakpoint in [begin, end), but for one at `resume_from` (where the run
    // starts, which does not stop it again).
    std::optional<uint32_t> breakpoint_in(uint32_t begin, uint32_t end,
                                          std::optional<uint32_t> resume_from) const;

    // What the block hook does once the session has seen the block at `address`: nothing
    // more (the rest of a block charged already), settle the block before and stop, or go on.
    enum class AtBlock { done, stop_before, go_on };
    // The block hook's question, while checks(). board_untouched: the board has not halted and
    // the block before read no peripheral (so that it can be put back).
    AtBlock at_block(uint32_t address, uint32_t size, const RunCounts& counts,
                     bool board_untouched);
    // While watching, the block entered now, which may make an access that hits.
    void block_entered(uint32_t address, uint32_t size, const BlockCost& cost,
                       const RunCounts& counts);
    // A RAM access, before it is made (the watch hook).
    void ram_access(uint32_t address, unsigned size, bool write);

    // Between slices of a debug run: the stop noted for the debugger, each reported once (the
    // breakpoint hit, else a watched access, stopped at `pc`, else the debugger's own request).
    std::optional<RunResult> take_stop(uint32_t pc);

    // The instruction the engine stopped inside its block at, charged already; reset_core
    // forgets it.
    const std::optional<uint32_t>& inside_charged() const { return inside_charged_; }
    void forget_inside() { inside_charged_.reset(); }
    // The count as the code run so far has it: stopped inside a block, the block's time line
    // at the next instruction, not the whole block charged on its entry.
    Cycles count() const {
        return inside_charged_ ? time_.at_instruction(*inside_charged_) : time_.cycles;
    }
    // The block the engine stopped in, or the one that hit a watchpoint: not caught up with.
    bool holds_block() const { return inside_charged_ || roll_back_; }

    // A step: its one instruction under way from the block hook's point of view.
    void begin_step(const RunCounts& counts);
    // Whether the step's instruction has run (a block entered since it began).
    bool step_ran(const RunCounts& counts) const {
        return step_entered_ || blocks_at_step_ != counts.blocks;
    }
    // Whether the step ran into the next block, whose hook settled the block it ran in.
    bool step_crossed() const { return step_crossed_; }
    void end_step() { stepping_ = false; }
    // The step stopped at `pc`, inside the block it ran in, which is charged already.
    void stopped_inside(uint32_t pc) { inside_charged_ = pc; }
    // An access of the step hit a watchpoint (reported once).
    bool take_watched() { return std::exchange(watched_, false); }

    // The block that hit a watchpoint goes back to its start (its RAM, registers, time line
    // and counts), to be stepped up to the access.
    bool rolling_back() const { return roll_back_; }
    void roll_back(RunCounts& counts);
    // After the run: whether it put a block back; the instructions to step up to the access.
    bool take_roll_back() { return std::exchange(roll_back_, false); }
    uint32_t rolled_back_instructions() {
        watched_ = false;
        return watch_start_.size / 4;
    }

  private:
    void set_watching(bool on);
    void note_ram_write(uint32_t address, unsigned size);
    bool can_roll_back(const RunCounts& counts, bool board_untouched) const;

    CpuDebugger& debugger_;
    Engine& engine_;
    BlockTimeline& time_;
    StopState& stop_;

    bool checks_ = false;                                   // the block hook asks the session
    const std::function<bool()>* stop_requested_ = nullptr; // during a debug run
    uc_hook watch_hook_ = 0;                                // RAM accesses, while watching
    bool watched_ = false;                   // an access hit a watchpoint: stop at next block
    std::optional<uint32_t> hit_;            // the breakpoint the engine stopped for
    std::optional<uint32_t> inside_charged_; // stopped inside the block charged last, here
    bool stepping_ = false, step_entered_ = false, step_crossed_ = false;
    uint64_t blocks_at_step_ = 0;

    // While watching: the start of the block running and the RAM it wrote.
    struct WatchStart {
        std::array<uint32_t, 17> regs{}; // r0-r15, CPSR
        uint32_t address = 0, size = 0;
        BlockTimeline::Mark time{};
        RunCounts counts;
        bool valid = false;
    };
    struct RamWrite {
        uint32_t address;
        unsigned size;
        std::array<uint8_t, 8> old;
    };
    WatchStart watch_start_;
    std::vector<RamWrite> ram_writes_;
    bool roll_back_ = false; // the block that hit goes back to its start and is stepped
};

} // namespace sim
