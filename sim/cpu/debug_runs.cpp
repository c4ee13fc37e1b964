// The CPU under a debugger: breakpoints and watchpoints in the run loop, single steps.
//
// A stop for the debugger must not change the run's cycles: a block is charged once, when the
// engine enters it, so a breakpoint inside a block stops before the block and then steps up
// to the breakpoint, and what is left of a block that the debugger stopped inside runs on
// without being charged again. While the debugger holds the CPU inside such a block, only
// the instructions run so far have met the board: their accesses brought it up to their own
// cycles, and it catches up with the rest of the block's count once the block is over, as in
// a run. A stop before a block settles the block before it first, as a run's own stops do.
// A step removes the code around the PC from the engine's translations before and after it, so
// that the engine translates it afresh with the hook that stops it after one instruction, and
// no translation made with that hook is left; the engine's rules behind this and the other
// steps here are in sim/README.md, "The engine".
#include "sim/cpu/debug_runs.h"

#include <optional>
#include <utility>

namespace sim {

DebugRuns::DebugRuns(CpuDebugger& debugger, Board& board, Engine& engine, BlockTimeline& time,
                     StopState& stop, Slice& slice, BoardSync& sync, BlockHook& blocks,
                     RunLoop& loop)
    : session_(debugger, engine, time, stop), board_(board), engine_(engine), time_(time),
      stop_(stop), slice_(slice), sync_(sync), blocks_(blocks), loop_(loop) {
    blocks_.attach(session_);
    loop_.attach(session_);
}

RunResult DebugRuns::run(double seconds, const std::function<bool()>& stop_requested) {
    DebugSession& d = session_;
    if (auto unaligned = d.unaligned_start()) return *unaligned;
    const uint32_t pc = engine_.reg(UC_ARM_REG_PC);
    d.begin(pc);
    d.begin_run(stop_requested);
    stop_.resume_from = pc; // cleared by the block hook once that block runs
    RunResult r = loop_.run(seconds, std::nullopt);
    d.end();
    // A breakpoint inside a block: the engine stopped before the block; step up to it.
    while (r.end == RunResult::End::reached && engine_.reg(UC_ARM_REG_PC) != r.pc) {
        const RunResult s = step_one();
        if (s.end != RunResult::End::stepped) r = s;
    }
    // A watchpoint's block, put back to its start: step up to the access.
    const bool put_back = d.take_roll_back();
    if (r.end == RunResult::End::watched && put_back) r = step_to_watch();
    d.end();
    d.show_fault_pc(r);
    return r;
}

RunResult DebugRuns::step() {
    DebugSession& d = session_;
    // A processor stopped by a fault stays there until its reset, as in a run.
    if (stop_.faulted()) return {RunResult::End::fault, stop_.stop()->fault};
    if (auto unaligned = d.unaligned_start()) return *unaligned;
    d.begin(engine_.reg(UC_ARM_REG_PC));
    RunResult r = step_one();
    d.end();
    d.show_fault_pc(r);
    return r;
}

// The step's hook, deleted, stays in the engine until the end of the next start, and while a
// code hook is there a stop in the block hook leaves a stale PC (a run would resume at an
// earlier block's start): a start that ends where it begins takes it out. It runs nothing, and
// the halt it translates there is forgotten with it.
void DebugRuns::start_where_stopped() {
    const uint32_t pc = engine_.reg(UC_ARM_REG_PC);
    std::optional<Stop> before = stop_.save();
    stop_.stop(Stop::Why::look_again); // should the block hook see anything: charge nothing
    engine_.start(engine_.start_address(), pc);
    stop_.restore(std::move(before));
    engine_.forget_translations(pc, 4);
}

RunResult DebugRuns::step_one() {
    DebugSession& d = session_;
    const RunCounts& counts = blocks_.counts();
    const uint32_t pc = engine_.reg(UC_ARM_REG_PC);
    const auto forget_step = [&] { engine_.forget_translations(pc, 4); };
    stop_.target.reset();
    d.begin_step(counts);
    for (;;) {
        // As one slice of the run loop, with no limit but the next event.
        slice_.clock_hz = board_.mck_hz();
        slice_.limit = slice_.end = Slice::never;
        stop_.go_on();
        forget_step();
        const uc_err err =
            engine_.run_one_instruction(pc | (engine_.reg(UC_ARM_REG_CPSR) & cpsr_thumb ? 1 : 0));
        const bool ran = d.step_ran(counts);
        // The count covers the block charged when it was entered, but only the instruction
        // stepped has run: its accesses brought the board up to their own cycles, and the
        // board catches up with the rest once the block is over (before the next block, as in
        // a run). Ahead of the block, its later accesses would all meet the same board time.
        if (!ran || d.step_crossed()) sync_.catch_up();
        if (!stop_.faulted())
            if (auto f = engine_.error_fault(err, time_.address())) stop_.fail(std::move(*f));
        if (stop_.faulted()) break;
        // Stopped before the block for an event due first: it has run now; go again.
        if (ran) break;
    }
    forget_step();
    // The block the step stopped before, if the engine translated it for the step.
    engine_.forget_translations(engine_.reg(UC_ARM_REG_PC), 4);
    d.end_step();
    start_where_stopped();
    if (stop_.faulted()) return {RunResult::End::fault, stop_.stop()->fault};
    if (const auto& halt = board_.halt_reason())
        return {RunResult::End::fault,
                Fault{Fault::Kind::halt, engine_.reg(UC_ARM_REG_PC), 0, 0, 0, *halt}};
    const uint32_t now = engine_.reg(UC_ARM_REG_PC);
    const CachedBlock* block = time_.block();
    if (!d.step_crossed() && now == pc + 4 && block != nullptr &&
        now < time_.address() + block->size)
        d.stopped_inside(now);
    if (auto r = loop_.stop_result(UC_ERR_OK)) return *r; // a wait for ever
    if (d.take_watched()) return {RunResult::End::watched, std::nullopt, now};
    return {RunResult::End::stepped, std::nullopt, now};
}

RunResult DebugRuns::step_to_watch() {
    const uint32_t instructions = session_.rolled_back_instructions();
    for (uint32_t n = 0; n < instructions; ++n) {
        const RunResult r = step_one();
        if (r.end != RunResult::End::stepped) return r; // the access (End::watched), or a fault
    }
    // The block ran again without the access (it cannot, the run being the same): stop here.
    return {RunResult::End::watched, std::nullopt, engine_.reg(UC_ARM_REG_PC)};
}

} // namespace sim
