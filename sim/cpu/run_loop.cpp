// The run loop. The Unicorn engine executes the firmware freely; the block hook charges each
// translated block's cycles to the master clock and stops the engine when the next device
// event is due; the loop then lets the scheduler catch up and resumes at the PC. Device errors
// raised inside an engine callback are kept and end the run at the next block: the engine
// must not see C++ exceptions, and stopping it inside an MMIO callback makes it repeat the
// access for ever.
#include "sim/cpu/cpu_impl.h"

namespace sim {

RunResult Cpu::Impl::run(double seconds, std::optional<uint32_t> stop_at) {
    const double end = board.seconds() + seconds;
    breakpoint = stop_at;
    for (;;) {
        if (fault) return {RunResult::End::fault, fault};
        if (const auto& halt = board.halt_reason())
            return {RunResult::End::fault,
                    Fault{Fault::Kind::halt, reg(UC_ARM_REG_PC), 0, 0, 0, *halt}};
        const double left = end - board.seconds();
        if (left <= 0) return {RunResult::End::time_limit};

        clock_hz = board.mck_hz();
        if (clock_hz > flash_max_hz(board.flash_wait_states())) check_flash_speed();
        limit_cycles = board.clock().cycles_after_seconds(left);
        slice_end =
            progress ? std::min(limit_cycles,
                                board.clock().cycles_after_seconds(std::min(left, progress_every)))
                     : limit_cycles;
        if (stop_requested) // a debugger waits for the slices' ends: keep them short
            slice_end = std::min(
                slice_end, board.clock().cycles_after_seconds(std::min(left, debug_slice_seconds)));
        stop = false;
        reached = false;

        uint32_t pc = reg(UC_ARM_REG_PC);
        if (reg(UC_ARM_REG_CPSR) & cpsr_thumb) pc |= 1;
        const uc_err err = uc_emu_start(uc.get(), pc, no_until, 0, 0);
        // Stopped inside a block for the debugger, the block's count is ahead of the code run.
        if (!inside_charged) catch_up();
        if (!fault) fault = engine_error(err);
        if (fault) return {RunResult::End::fault, fault};
        if (waits) {
            waits = false;
            return {RunResult::End::waits_for_ever, std::nullopt, waits_pc,
                    poll_reads.back().address};
        }
        if (debugger)
            if (auto stopped = debug_stop()) return *stopped;
        if (reached) {
            resume_from_breakpoint = *breakpoint;
            return {RunResult::End::reached, std::nullopt, *breakpoint};
        }
        if (progress) progress();
    }
}

// The board's time up to the CPU's count: the events due run, each at its own cycle.
void Cpu::Impl::catch_up() {
    try {
        board.scheduler().advance_to(cycles);
        take_dma_cycles();
    } catch (const std::exception& e) {
        fail_device(e.what());
    }
}

} // namespace sim
