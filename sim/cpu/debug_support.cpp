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
// A step removes the code around the PC from the engine's translations before and after it, so
// that it runs exactly one instruction and leaves no translation made for it; the engine's
// rules behind this and the other steps here are in sim/README.md, "The engine".
#include "sim/cpu/cpu_impl.h"

#include <utility>

namespace sim {

namespace {
// Reset: Supervisor mode, IRQ and FIQ masked, ARM state.
constexpr uint32_t cpsr_at_reset = 0xD3;
} // namespace

void Cpu::attach_debugger(CpuDebugger& debugger) {
    impl_->debug = std::make_unique<DebugSession>(debugger);
}

RunResult Cpu::debug_run(double seconds, const std::function<bool()>& stop_requested) {
    Impl& m = *impl_;
    if (!m.debug) throw SimError("debug_run: no debugger attached");
    DebugSession& d = *m.debug;
    if (auto unaligned = m.unaligned_start()) return *unaligned;
    const uint32_t pc = m.reg(UC_ARM_REG_PC);
    if (d.inside_charged != pc) d.inside_charged.reset();
    m.set_watching(d.debugger.has_watches());
    d.checks = d.debugger.has_breakpoints() || d.debugger.has_watches() || d.inside_charged;
    m.stop.resume_from = pc; // cleared by the block hook once that block runs
    d.stop_requested = &stop_requested;
    RunResult r = m.run(seconds, std::nullopt);
    d.stop_requested = nullptr;
    // A breakpoint inside a block: the engine stopped before the block; step up to it.
    while (r.end == RunResult::End::reached && m.reg(UC_ARM_REG_PC) != r.pc) {
        const RunResult s = m.step_one();
        if (s.end != RunResult::End::stepped) r = s;
    }
    // A watchpoint's block, put back to its start: step up to the access.
    const bool put_back = std::exchange(d.roll_back, false);
    if (r.end == RunResult::End::watched && put_back) r = m.step_to_watch();
    d.checks = false;
    m.halt_at_fault(r);
    return r;
}

RunResult Cpu::step() {
    Impl& m = *impl_;
    if (!m.debug) throw SimError("step: no debugger attached");
    DebugSession& d = *m.debug;
    // A processor stopped by a fault stays there until its reset, as in a run.
    if (m.stop.faulted()) return {RunResult::End::fault, m.stop.stop()->fault};
    if (auto unaligned = m.unaligned_start()) return *unaligned;
    if (d.inside_charged != m.reg(UC_ARM_REG_PC)) d.inside_charged.reset();
    m.set_watching(d.debugger.has_watches());
    RunResult r = m.step_one();
    d.checks = false;
    m.halt_at_fault(r);
    return r;
}

// A PC the debugger set off a word is the fault the chip's fetch would be, and nothing runs.
// (The engine takes bit 0 of a PC written for the Thumb state: the firmware never runs Thumb
// code, so with the T bit set the PC the debugger wrote was odd.)
std::optional<RunResult> Cpu::Impl::unaligned_start() {
    const uint32_t pc = engine.start_address();
    if (pc % 4 == 0) return std::nullopt;
    stop.fail(Fault{Fault::Kind::unaligned_pc, pc, pc});
    return RunResult{RunResult::End::fault, stop.stop()->fault};
}

// The debugger is shown the fault's own PC (the block that faulted), not the engine's.
void Cpu::Impl::halt_at_fault(const RunResult& r) {
    if (r.faulted()) engine.set_reg(UC_ARM_REG_PC, r.fault->pc);
}

void Cpu::set_reg(Reg r, uint32_t value) {
    Impl& m = *impl_;
    m.engine.set_reg(uc_reg(r), value);
    if (r == Reg::cpsr) m.user_mode = (value & cpsr_mode_mask) == static_cast<uint32_t>(Mode::user);
}

bool Cpu::write(uint32_t address, std::span<const uint8_t> bytes) {
    Impl& m = *impl_;
    uint8_t* to = m.engine.host_pointer(address, bytes.size());
    if (to == nullptr) return false;
    std::copy(bytes.begin(), bytes.end(), to);
    m.forget_code(address, bytes.size());
    return true;
}

void Cpu::reset_core() {
    impl_->reset_processor();
}

void Cpu::Impl::reset_processor() {
    engine.set_reg(UC_ARM_REG_CPSR, cpsr_at_reset);
    engine.set_reg(UC_ARM_REG_PC, 0);
    user_mode = false;
    thumb = false;
    time.forget_block();
    poll.reset();
    stop.reset(); // the processor's own fault; a board that halted stays halted
    if (debug) debug->inside_charged.reset();
}

// The engine keeps translations of code and the cycle model its costs: both go when the
// debugger writes memory that may hold code.
void Cpu::Impl::forget_code(uint32_t address, size_t size) {
    engine.forget_translations(address, size);
    costs.forget(address);
    thumb_costs.clear();
}

// RAM accesses reach the debugger only while it watches some: the hook goes in and out with
// the watchpoints, and the translations go with it, for the engine looks at its memory hooks
// when it translates code.
void Cpu::Impl::set_watching(bool on) {
    uc_hook& watch_hook = debug->watch_hook;
    if (on == (watch_hook != 0)) return;
    if (on) {
        check(
            uc_hook_add(engine.handle(), &watch_hook, UC_HOOK_MEM_READ | UC_HOOK_MEM_WRITE,
                        reinterpret_cast<void*>(+[](uc_engine*, uc_mem_type type, uint64_t address,
                                                    int size, int64_t, void* user) {
                            Impl& m = *static_cast<Impl*>(user);
                            DebugSession& d = *m.debug;
                            const bool write = type == UC_MEM_WRITE;
                            // Called before the write: the bytes are still the old ones.
                            if (write && d.watch_start.valid)
                                m.note_ram_write(static_cast<uint32_t>(address),
                                                 static_cast<unsigned>(size));
                            if (d.debugger.watch_hit(static_cast<uint32_t>(address),
                                                     static_cast<uint32_t>(size), write))
                                d.watched = true;
                        }),
                        this, mm::ram_base, mm::ram_base + mm::ram_size - 1),
            "watchpoint hook");
    } else {
        uc_hook_del(engine.handle(), watch_hook);
        watch_hook = 0;
    }
    engine.forget_all_translations();
}

bool Cpu::Impl::debug_block(uint32_t address, uint32_t size) {
    DebugSession& d = *debug;
    if (d.inside_charged == address) {
        // The rest of the block the debugger stopped inside: charged already, and the block
        // before it is settled when the next one begins. (A watchpoint hit in it stops at its
        // end: its start is not this one.)
        d.inside_charged.reset();
        d.watch_start.valid = false;
        if (d.stepping)
            d.step_entered = true;
        else if (auto at = d.breakpoint_in(address, address + size, stop.resume_from)) {
            d.inside_charged = address; // run the rest up to it by steps
            d.hit = *at;
            stop.stop(Stop::Why::debugger);
            uc_emu_stop(engine.handle());
        }
        stop.resume_from.reset();
        return true;
    }
    if (d.stepping) {
        // A second block: the step's one instruction has run. (An access that changed the
        // clock or halted the board has stopped the engine already, as in a run.)
        if (d.step_entered || d.blocks_at_step != blocks) {
            d.step_crossed = true;
            if (!stop.stopped()) stop_before_block(address);
        }
        return false;
    }
    if (stop.stopped()) return false;
    if (d.watched && can_roll_back()) {
        d.roll_back = true; // the block that hit stays unsettled: it runs again by steps
        stop.stop(Stop::Why::debugger);
    } else if (d.watched) {
        stop_before_block(address);
    } else if (auto at = d.breakpoint_in(address, address + size, stop.resume_from)) {
        d.hit = *at;
        stop_before_block(address);
    }
    return false;
}

// The step's counting hook goes with a start that ends where it begins: it runs nothing, and
// the halt it translates there is forgotten with it.
void Cpu::Impl::clear_step_counter() {
    const uint32_t pc = reg(UC_ARM_REG_PC);
    std::optional<Stop> before = stop.save();
    stop.stop(Stop::Why::look_again); // should the block hook see anything: charge nothing
    uc_emu_start(engine.handle(), engine.start_address(), pc, 0, 0);
    stop.restore(std::move(before));
    engine.forget_translations(pc, 4);
}

RunResult Cpu::Impl::step_one() {
    DebugSession& d = *debug;
    const uint32_t pc = reg(UC_ARM_REG_PC);
    const auto forget_step = [&] { engine.forget_translations(pc, 4); };
    stop.target.reset();
    d.checks = d.stepping = true;
    d.watch_start.valid = false;
    d.step_entered = d.step_crossed = false;
    d.blocks_at_step = blocks;
    for (;;) {
        // As one slice of the run loop, with no limit but the next event.
        clock_hz = board.mck_hz();
        limit_cycles = slice_end = never;
        stop.go_on();
        forget_step();
        const uc_err err = uc_emu_start(
            engine.handle(), pc | (reg(UC_ARM_REG_CPSR) & cpsr_thumb ? 1 : 0), no_until, 0, 1);
        const bool ran = d.step_entered || d.blocks_at_step != blocks;
        // The count covers the block charged when it was entered, but only the instruction
        // stepped has run: its accesses brought the board up to their own cycles, and the
        // board catches up with the rest once the block is over (before the next block, as in
        // a run). Ahead of the block, its later accesses would all meet the same board time.
        if (!ran || d.step_crossed) catch_up();
        if (!stop.faulted())
            if (auto f = engine_error(err)) stop.fail(std::move(*f));
        if (stop.faulted()) break;
        // Stopped before the block for an event due first: it has run now; go again.
        if (ran) break;
    }
    forget_step();
    d.stepping = false;
    clear_step_counter();
    if (stop.faulted()) return {RunResult::End::fault, stop.stop()->fault};
    if (const auto& halt = board.halt_reason())
        return {RunResult::End::fault,
                Fault{Fault::Kind::halt, reg(UC_ARM_REG_PC), 0, 0, 0, *halt}};
    const uint32_t now = reg(UC_ARM_REG_PC);
    const CachedBlock* block = time.block();
    if (!d.step_crossed && now == pc + 4 && block != nullptr && now < time.address() + block->size)
        d.inside_charged = now;
    if (auto r = stop_result(UC_ERR_OK)) return *r; // a wait for ever
    if (d.watched) {
        d.watched = false;
        return {RunResult::End::watched, std::nullopt, now};
    }
    return {RunResult::End::stepped, std::nullopt, now};
}

} // namespace sim
