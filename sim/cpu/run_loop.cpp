// The run loop. The Unicorn engine executes the firmware freely; the block hook charges each
// translated block's cycles to the master clock and runs the device events due before it, and
// stops the engine at the slice's end or when an event needs the loop (a halt, a new master
// clock); the loop then lets the scheduler catch up and resumes at the PC. Device errors raised
// inside an engine callback are kept and end the run at the next block (the engine must see no
// exception and no stop inside an MMIO callback: sim/README.md, "The engine").
#include "sim/cpu/run_loop.h"

#include <algorithm>
#include <utility>

namespace sim {

namespace {
// A debug run's slices, in emulated time: the longest a Ctrl-C in the debugger waits, as long
// as the board runs faster than real time.
constexpr double debug_slice_seconds = 0.01;
// Reset: Supervisor mode, IRQ and FIQ masked, ARM state.
constexpr uint32_t cpsr_at_reset = 0xD3;
} // namespace

RunResult RunLoop::run(double seconds, std::optional<uint32_t> stop_at) {
    const double end = board_.seconds() + seconds;
    stop_.target = stop_at;
    for (;;) {
        if (const uint32_t what = board_.context().take_reset_request()) reset_board(what);
        if (stop_.faulted()) return {RunResult::End::fault, stop_.stop()->fault};
        if (const auto& halt = board_.halt_reason())
            return {RunResult::End::fault,
                    Fault{Fault::Kind::halt, engine_.reg(UC_ARM_REG_PC), 0, 0, 0, *halt}};
        const double left = end - board_.seconds();
        if (left <= 0) return {RunResult::End::time_limit};

        slice_.clock_hz = board_.mck_hz();
        if (flash_too_slow(board_)) flash_speed_.warn();
        // The end as a cycle of the board's time, not a span from now: it does not move with
        // the stops on the way (the events that need the loop, a debugger's slices).
        slice_.limit = board_.clock().cycle_at_seconds(end);
        if (slice_.limit <= time_.cycles) return {RunResult::End::time_limit};
        slice_.end = progress_ ? std::min(slice_.limit, board_.clock().cycles_after_seconds(
                                                            std::min(left, progress_every_)))
                               : slice_.limit;
        if (debug_ && debug_->keeps_slices_short()) // a debugger waits for the slices' ends
            slice_.end =
                std::min(slice_.end,
                         board_.clock().cycles_after_seconds(std::min(left, debug_slice_seconds)));
        stop_.go_on();

        const uc_err err = engine_.start(engine_.start_address());
        latch_.put_back();
        // Stopped inside a block for the debugger, the block's count is ahead of the code run
        // (nor is the block that hit a watchpoint caught up with: it goes back to its start).
        if (!holds_block()) sync_.catch_up();
        if (auto r = stop_result(err)) return *r;
        if (debug_) {
            if (debug_->rolling_back()) debug_->roll_back(blocks_.counts());
            if (auto stopped = debug_->take_stop(engine_.reg(UC_ARM_REG_PC))) return *stopped;
        }
        if (stop_.stop() && stop_.stop()->why == Stop::Why::reached) {
            const uint32_t at = stop_.stop()->pc;
            stop_.go_on();
            stop_.resume_from = at;
            return {RunResult::End::reached, std::nullopt, at};
        }
        if (progress_) progress_();
    }
}

// The processor starts over at the reset vector, address 0 showing the ROM or the flash as the
// flash's boot bit now says, with every translation and cost of the code it held forgotten.
void RunLoop::reset_board(uint32_t what) {
    namespace mm = memory_map;
    board_.reset_for(what);
    if (!(what & DeviceContext::reset_processor)) return;
    engine_.remap(board_.boots_from_rom());
    blocks_.forget_code(mm::flash_base, mm::flash_size);
    blocks_.forget_code(mm::ram_base, mm::ram_size);
    engine_.forget_all_translations();
    reset_processor();
}

void RunLoop::reset_processor() {
    engine_.set_reg(UC_ARM_REG_CPSR, cpsr_at_reset);
    engine_.set_reg(UC_ARM_REG_PC, 0);
    blocks_.reset_processor();
    stop_.reset(); // the processor's own fault; a board that halted stays halted
    if (debug_) debug_->forget_inside();
}

// After the engine has stopped with `err`: a fault or a wait for ever ends the run.
std::optional<RunResult> RunLoop::stop_result(uc_err err) {
    if (!stop_.faulted())
        if (auto f = engine_.error_fault(err, time_.address())) stop_.fail(std::move(*f));
    const std::optional<Stop>& s = stop_.stop();
    if (!s) return std::nullopt;
    if (s->why == Stop::Why::fault) return RunResult{RunResult::End::fault, s->fault};
    if (s->why == Stop::Why::waits_for_ever) {
        const RunResult r{RunResult::End::waits_for_ever, std::nullopt, s->pc, s->polled};
        stop_.go_on();
        return r;
    }
    return std::nullopt;
}

} // namespace sim
