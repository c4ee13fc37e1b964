// The CPU under a debugger: breakpoints and watchpoints in the run loop, single steps,
// register and memory writes, the processor's reset.
//
// A stop for the debugger must not change the run's cycles: a block is charged once, when the
// engine enters it, so a breakpoint inside a block stops before the block and then steps up
// to the breakpoint, and what is left of a block that the debugger stopped inside runs on
// without being charged again. While the debugger holds the CPU inside such a block, only
// the instructions run so far have met the board: their accesses brought it up to their own
// cycles, and it catches up with the rest of the block's count once the block is over, as in
// a run. A stop before a block settles the block before it first, as a run's own stops do.
// A step removes the code around the PC from the engine's translations before and after it:
// only then does count 1 run exactly one instruction, and the translations made for it (with
// the engine's counting hook) do not stay.
#include "sim/cpu/cpu_impl.h"

#include <utility>

namespace sim {

namespace {
// Reset: Supervisor mode, IRQ and FIQ masked, ARM state.
constexpr uint32_t cpsr_at_reset = 0xD3;
} // namespace

void Cpu::attach_debugger(CpuDebugger& debugger) {
    impl_->debugger = &debugger;
}

RunResult Cpu::debug_run(double seconds, const std::function<bool()>& stop_requested) {
    Impl& m = *impl_;
    if (m.debugger == nullptr) throw SimError("debug_run: no debugger attached");
    if (auto unaligned = m.unaligned_start()) return *unaligned;
    const uint32_t pc = m.reg(UC_ARM_REG_PC);
    if (m.inside_charged != pc) m.inside_charged.reset();
    m.set_watching(m.debugger->has_watches());
    m.debug_checks = m.debugger->has_breakpoints() || m.debugger->has_watches() || m.inside_charged;
    m.resume_from_breakpoint = pc; // cleared by the block hook once that block runs
    m.stop_requested = &stop_requested;
    RunResult r = m.run(seconds, std::nullopt);
    m.stop_requested = nullptr;
    // A breakpoint inside a block: the engine stopped before the block; step up to it.
    while (r.end == RunResult::End::reached && m.reg(UC_ARM_REG_PC) != r.pc) {
        const RunResult s = m.step_one();
        if (s.end != RunResult::End::stepped) r = s;
    }
    // A watchpoint's block, put back to its start: step up to the access.
    const bool put_back = std::exchange(m.roll_back, false);
    if (r.end == RunResult::End::watched && put_back) r = m.step_to_watch();
    m.debug_checks = false;
    m.halt_at_fault(r);
    return r;
}

RunResult Cpu::step() {
    Impl& m = *impl_;
    if (m.debugger == nullptr) throw SimError("step: no debugger attached");
    if (auto unaligned = m.unaligned_start()) return *unaligned;
    if (m.inside_charged != m.reg(UC_ARM_REG_PC)) m.inside_charged.reset();
    m.set_watching(m.debugger->has_watches());
    RunResult r = m.step_one();
    m.debug_checks = false;
    m.halt_at_fault(r);
    return r;
}

// A PC the debugger set off a word is the fault the chip's fetch would be, and nothing runs.
// (The engine takes bit 0 of a PC written for the Thumb state: the firmware never runs Thumb
// code, so with the T bit set the PC the debugger wrote was odd.)
std::optional<RunResult> Cpu::Impl::unaligned_start() {
    const uint32_t pc = reg(UC_ARM_REG_PC) | (reg(UC_ARM_REG_CPSR) & cpsr_thumb ? 1 : 0);
    if (pc % 4 == 0) return std::nullopt;
    if (!fault) fault = Fault{Fault::Kind::unaligned_pc, pc, pc};
    return RunResult{RunResult::End::fault, fault};
}

// The engine leaves the PC of a faulting access at its block's start or wherever it was last
// written; the debugger is shown the fault's own PC (the block that faulted).
void Cpu::Impl::halt_at_fault(const RunResult& r) {
    if (r.faulted()) uc_reg_write(uc.get(), UC_ARM_REG_PC, &r.fault->pc);
}

void Cpu::set_reg(Reg r, uint32_t value) {
    Impl& m = *impl_;
    uc_reg_write(m.uc.get(), uc_reg(r), &value);
    if (r == Reg::cpsr) m.user_mode = (value & cpsr_mode_mask) == static_cast<uint32_t>(Mode::user);
}

bool Cpu::write(uint32_t address, std::span<const uint8_t> bytes) {
    Impl& m = *impl_;
    uint8_t* to = m.host_pointer(address, bytes.size());
    if (to == nullptr) return false;
    std::copy(bytes.begin(), bytes.end(), to);
    m.forget_code(address, bytes.size());
    return true;
}

void Cpu::reset_core() {
    Impl& m = *impl_;
    set_reg(Reg::cpsr, cpsr_at_reset);
    set_reg(Reg::pc, 0);
    m.settled = true;
    m.prev = nullptr;
    m.poll_count = 0;
    m.reads.clear();
    m.waits = false;
    m.resume_from_breakpoint.reset();
    m.inside_charged.reset();
    m.fault.reset(); // the processor's own; a board that halted stays halted
    m.access_fault.reset();
}

// The engine keeps translations of code and the cycle model its costs: both go when the
// debugger writes memory that may hold code.
void Cpu::Impl::forget_code(uint32_t address, size_t size) {
    if (mm::in_flash(address)) {
        const uint32_t offset = address % mm::flash_size;
        for (uint32_t view : {mm::flash_alias_base, mm::flash_base})
            uc_ctl_remove_cache(uc.get(), view + offset, view + offset + size);
        std::fill(flash_blocks.begin(), flash_blocks.end(), CachedBlock{});
    } else {
        uc_ctl_remove_cache(uc.get(), address, address + size);
        std::fill(ram_blocks.begin(), ram_blocks.end(), CachedBlock{});
    }
}

// RAM accesses reach the debugger only while it watches some: the hook goes in and out with
// the watchpoints, and the translations go with it, for the engine looks at its memory hooks
// when it translates code.
void Cpu::Impl::set_watching(bool on) {
    if (on == (watch_hook != 0)) return;
    if (on) {
        check(
            uc_hook_add(uc.get(), &watch_hook, UC_HOOK_MEM_READ | UC_HOOK_MEM_WRITE,
                        reinterpret_cast<void*>(+[](uc_engine*, uc_mem_type type, uint64_t address,
                                                    int size, int64_t, void* user) {
                            Impl& m = *static_cast<Impl*>(user);
                            const bool write = type == UC_MEM_WRITE;
                            // Called before the write: the bytes are still the old ones.
                            if (write && m.watch_start.valid)
                                m.note_ram_write(static_cast<uint32_t>(address),
                                                 static_cast<unsigned>(size));
                            if (m.debugger->watch_hit(static_cast<uint32_t>(address),
                                                      static_cast<uint32_t>(size), write))
                                m.watched = true;
                        }),
                        this, mm::ram_base, mm::ram_base + mm::ram_size - 1),
            "watchpoint hook");
    } else {
        uc_hook_del(uc.get(), watch_hook);
        watch_hook = 0;
    }
    uc_ctl(uc.get(), UC_CTL_WRITE(UC_CTL_TB_FLUSH, 0)); // every translation
}

std::optional<uint32_t> Cpu::Impl::breakpoint_in(uint32_t begin, uint32_t end) const {
    if (!debugger->has_breakpoints()) return std::nullopt;
    auto at = debugger->first_breakpoint_in(begin, end);
    if (at && at == resume_from_breakpoint) at = debugger->first_breakpoint_in(*at + 4, end);
    return at;
}

bool Cpu::Impl::debug_block(uint32_t address, uint32_t size) {
    if (inside_charged == address) {
        // The rest of the block the debugger stopped inside: charged already, and the block
        // before it is settled when the next one begins. (A watchpoint hit in it stops at its
        // end: its start is not this one.)
        inside_charged.reset();
        watch_start.valid = false;
        if (stepping)
            step_entered = true;
        else if (auto at = breakpoint_in(address, address + size)) {
            inside_charged = address; // run the rest up to it by steps
            debug_hit = *at;
            stop = true;
            uc_emu_stop(uc.get());
        }
        resume_from_breakpoint.reset();
        return true;
    }
    if (stepping) {
        // A second block: the step's one instruction has run. (An access that changed the
        // clock or halted the board has stopped the engine already, as in a run.)
        if (step_entered || blocks_at_step != blocks) {
            step_crossed = true;
            if (!stop) stop_before_block(address);
        }
        return false;
    }
    if (stop) return false;
    if (watched && can_roll_back()) {
        roll_back = stop = true; // the block that hit stays unsettled: it runs again by steps
    } else if (watched) {
        stop_before_block(address);
    } else if (auto at = breakpoint_in(address, address + size)) {
        debug_hit = *at;
        stop_before_block(address);
    }
    return false;
}

std::optional<RunResult> Cpu::Impl::debug_stop() {
    if (debug_hit) {
        const uint32_t at = *debug_hit;
        debug_hit.reset();
        return RunResult{RunResult::End::reached, std::nullopt, at};
    }
    if (watched) {
        if (roll_back) roll_back_block();
        watched = false;
        return RunResult{RunResult::End::watched, std::nullopt, reg(UC_ARM_REG_PC)};
    }
    if (stop_requested && (*stop_requested)()) return RunResult{RunResult::End::interrupted};
    return std::nullopt;
}

void Cpu::Impl::forget_translation(uint32_t address) {
    if (mm::in_flash(address)) {
        const uint32_t offset = address % mm::flash_size;
        for (uint32_t view : {mm::flash_alias_base, mm::flash_base})
            uc_ctl_remove_cache(uc.get(), view + offset, view + offset + 4);
    } else {
        uc_ctl_remove_cache(uc.get(), address, address + 4);
    }
}

// The engine keeps the hook that counts a step's instruction until its next start without a
// count, and while any code hook is there a stop in the block hook leaves a stale PC (the last
// one written, not the block's). A start that ends where it begins runs nothing and clears it;
// the halt it translates there is forgotten with it.
void Cpu::Impl::clear_step_counter() {
    const uint32_t pc = reg(UC_ARM_REG_PC);
    const bool was_stopped = stop;
    stop = true; // should the block hook see anything: charge nothing
    uc_emu_start(uc.get(), pc | (reg(UC_ARM_REG_CPSR) & cpsr_thumb ? 1 : 0), pc, 0, 0);
    stop = was_stopped;
    forget_translation(pc);
}

RunResult Cpu::Impl::step_one() {
    const uint32_t pc = reg(UC_ARM_REG_PC);
    const auto forget_step = [&] { forget_translation(pc); };
    breakpoint.reset();
    debug_checks = stepping = true;
    watch_start.valid = false;
    step_entered = step_crossed = false;
    blocks_at_step = blocks;
    for (;;) {
        // As one slice of the run loop, with no limit but the next event.
        clock_hz = board.mck_hz();
        limit_cycles = slice_end = never;
        stop = false;
        forget_step();
        const uc_err err = uc_emu_start(uc.get(), pc | (reg(UC_ARM_REG_CPSR) & cpsr_thumb ? 1 : 0),
                                        no_until, 0, 1);
        const bool ran = step_entered || blocks_at_step != blocks;
        // The count covers the block charged when it was entered, but only the instruction
        // stepped has run: its accesses brought the board up to their own cycles, and the
        // board catches up with the rest once the block is over (before the next block, as in
        // a run). Ahead of the block, its later accesses would all meet the same board time.
        if (!ran || step_crossed) catch_up();
        if (!fault) fault = engine_error(err);
        if (fault) break;
        // Stopped before the block for an event due first: it has run now; go again.
        if (ran) break;
    }
    forget_step();
    stepping = false;
    clear_step_counter();
    if (fault) return {RunResult::End::fault, fault};
    if (const auto& halt = board.halt_reason())
        return {RunResult::End::fault,
                Fault{Fault::Kind::halt, reg(UC_ARM_REG_PC), 0, 0, 0, *halt}};
    const uint32_t now = reg(UC_ARM_REG_PC);
    if (!step_crossed && now == pc + 4 && prev != nullptr && now < last_block + prev->size)
        inside_charged = now;
    if (waits) {
        waits = false;
        return {RunResult::End::waits_for_ever, std::nullopt, waits_pc, poll_reads.back().address};
    }
    if (watched) {
        watched = false;
        return {RunResult::End::watched, std::nullopt, now};
    }
    return {RunResult::End::stepped, std::nullopt, now};
}

} // namespace sim
