// The run loop. The Unicorn engine executes the firmware freely; the block hook charges each
// translated block's cycles to the master clock and runs the device events due before it, and
// stops the engine at the slice's end or when an event needs the loop (a halt, a new master
// clock); the loop then lets the scheduler catch up and resumes at the PC. Device errors raised
// inside an engine callback are kept and end the run at the next block (the engine must see no
// exception and no stop inside an MMIO callback: sim/README.md, "The engine").
#include "sim/cpu/cpu_impl.h"

namespace sim {

RunResult Cpu::Impl::run(double seconds, std::optional<uint32_t> stop_at) {
    const double end = board.seconds() + seconds;
    stop.target = stop_at;
    for (;;) {
        if (const uint32_t what = board.context().take_reset_request()) reset_board(what);
        if (stop.faulted()) return {RunResult::End::fault, stop.stop()->fault};
        if (const auto& halt = board.halt_reason())
            return {RunResult::End::fault,
                    Fault{Fault::Kind::halt, reg(UC_ARM_REG_PC), 0, 0, 0, *halt}};
        const double left = end - board.seconds();
        if (left <= 0) return {RunResult::End::time_limit};

        clock_hz = board.mck_hz();
        if (clock_hz > flash_max_hz(board.flash_wait_states())) check_flash_speed();
        // The end as a cycle of the board's time, not a span from now: it does not move with
        // the stops on the way (the events that need the loop, a debugger's slices).
        limit_cycles = board.clock().cycle_at_seconds(end);
        if (limit_cycles <= time.cycles) return {RunResult::End::time_limit};
        slice_end =
            progress ? std::min(limit_cycles,
                                board.clock().cycles_after_seconds(std::min(left, progress_every)))
                     : limit_cycles;
        if (debug && debug->keeps_slices_short()) // a debugger waits for the slices' ends
            slice_end = std::min(
                slice_end, board.clock().cycles_after_seconds(std::min(left, debug_slice_seconds)));
        stop.go_on();

        time.registers_changed();
        const uc_err err = engine.start(engine.start_address());
        if (latched) put_back_latched();
        // Stopped inside a block for the debugger, the block's count is ahead of the code run
        // (nor is the block that hit a watchpoint caught up with: it goes back to its start).
        if (!holds_block()) catch_up();
        if (auto r = stop_result(err)) return *r;
        if (debug) {
            if (debug->rolling_back()) debug->roll_back(counts);
            if (auto stopped = debug->take_stop(reg(UC_ARM_REG_PC))) return *stopped;
        }
        if (stop.stop() && stop.stop()->why == Stop::Why::reached) {
            const uint32_t at = stop.stop()->pc;
            stop.go_on();
            stop.resume_from = at;
            return {RunResult::End::reached, std::nullopt, at};
        }
        if (progress) progress();
    }
}

// The processor starts over at the reset vector, address 0 showing the ROM or the flash as the
// flash's boot bit now says, with every translation and cost of the code it held forgotten.
void Cpu::Impl::reset_board(uint32_t what) {
    board.reset_for(what);
    if (!(what & DeviceContext::reset_processor)) return;
    engine.remap(board.boots_from_rom());
    forget_code(mm::flash_base, mm::flash_size);
    forget_code(mm::ram_base, mm::ram_size);
    engine.forget_all_translations();
    reset_processor();
}

// After the engine has stopped with `err`: a fault or a wait for ever ends the run.
std::optional<RunResult> Cpu::Impl::stop_result(uc_err err) {
    if (!stop.faulted())
        if (auto f = engine.error_fault(err, time.address())) stop.fail(std::move(*f));
    const std::optional<Stop>& s = stop.stop();
    if (!s) return std::nullopt;
    if (s->why == Stop::Why::fault) return RunResult{RunResult::End::fault, s->fault};
    if (s->why == Stop::Why::waits_for_ever) {
        const RunResult r{RunResult::End::waits_for_ever, std::nullopt, s->pc, s->polled};
        stop.go_on();
        return r;
    }
    return std::nullopt;
}

// The board's time up to the CPU's count: the events due run, each at its own cycle.
void Cpu::Impl::catch_up() {
    try {
        board.scheduler().advance_to(time.cycles);
        if (const unsigned taken = dma.take_cycles()) time.add_extra(taken);
    } catch (const std::exception& e) {
        fail_device(e.what());
    }
}

} // namespace sim
