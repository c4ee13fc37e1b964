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
// that the engine translates it afresh with the hook that stops it after one instruction, and
// no translation made with that hook is left; the engine's rules behind this and the other
// steps here are in sim/README.md, "The engine".
#include "sim/cpu/cpu_impl.h"

#include <cstdio>
#include <utility>

namespace sim {

namespace {
// Reset: Supervisor mode, IRQ and FIQ masked, ARM state.
constexpr uint32_t cpsr_at_reset = 0xD3;
} // namespace

void Cpu::attach_debugger(CpuDebugger& debugger) {
    Impl& m = *impl_;
    m.debug = std::make_unique<DebugSession>(debugger, m.engine, m.time, m.stop);
}

RunResult Cpu::debug_run(double seconds, const std::function<bool()>& stop_requested) {
    Impl& m = *impl_;
    if (!m.debug) throw SimError("debug_run: no debugger attached");
    DebugSession& d = *m.debug;
    if (auto unaligned = d.unaligned_start()) return *unaligned;
    const uint32_t pc = m.reg(UC_ARM_REG_PC);
    d.begin(pc);
    d.begin_run(stop_requested);
    m.stop.resume_from = pc; // cleared by the block hook once that block runs
    RunResult r = m.run(seconds, std::nullopt);
    d.end();
    // A breakpoint inside a block: the engine stopped before the block; step up to it.
    while (r.end == RunResult::End::reached && m.reg(UC_ARM_REG_PC) != r.pc) {
        const RunResult s = m.step_one();
        if (s.end != RunResult::End::stepped) r = s;
    }
    // A watchpoint's block, put back to its start: step up to the access.
    const bool put_back = d.take_roll_back();
    if (r.end == RunResult::End::watched && put_back) r = m.step_to_watch();
    d.end();
    d.show_fault_pc(r);
    return r;
}

RunResult Cpu::step() {
    Impl& m = *impl_;
    if (!m.debug) throw SimError("step: no debugger attached");
    DebugSession& d = *m.debug;
    // A processor stopped by a fault stays there until its reset, as in a run.
    if (m.stop.faulted()) return {RunResult::End::fault, m.stop.stop()->fault};
    if (auto unaligned = d.unaligned_start()) return *unaligned;
    d.begin(m.reg(UC_ARM_REG_PC));
    RunResult r = m.step_one();
    d.end();
    d.show_fault_pc(r);
    return r;
}

std::string cpsr_refusal(uint32_t value) {
    switch (static_cast<Mode>(value & cpsr_mode_mask)) {
    case Mode::user:
    case Mode::fiq:
    case Mode::irq:
    case Mode::supervisor:
    case Mode::abort:
    case Mode::undefined:
    case Mode::system:
        return {};
    }
    char why[96];
    std::snprintf(why, sizeof why, "CPSR 0x%08x: mode field 0x%02x names no mode of the core",
                  value, value & cpsr_mode_mask);
    return why;
}

void Cpu::set_reg(Reg r, uint32_t value) {
    Impl& m = *impl_;
    if (r == Reg::cpsr)
        if (std::string why = cpsr_refusal(value); !why.empty()) throw SimError(why);
    m.engine.set_reg(engine_reg_id(r), value);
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
    if (debug) debug->forget_inside();
}

// The engine keeps translations of code and the cycle model its costs: both go when the
// debugger writes memory that may hold code.
void Cpu::Impl::forget_code(uint32_t address, size_t size) {
    engine.forget_translations(address, size);
    costs.forget(address);
    thumb_costs.clear();
}

// The debugger's part of the block hook.
bool Cpu::Impl::debug_block(uint32_t address, uint32_t size) {
    const bool untouched = !board.halt_reason() && !poll.block_read();
    switch (debug->at_block(address, size, counts, untouched)) {
    case DebugSession::AtBlock::done:
        return true;
    case DebugSession::AtBlock::stop_before:
        stop_before_block(address);
        return false;
    case DebugSession::AtBlock::go_on:
        break;
    }
    return false;
}

// The step's hook, deleted, stays in the engine until the end of the next start, and while a
// code hook is there a stop in the block hook leaves a stale PC (a run would resume at an
// earlier block's start): a start that ends where it begins takes it out. It runs nothing, and
// the halt it translates there is forgotten with it.
void Cpu::Impl::start_where_stopped() {
    const uint32_t pc = reg(UC_ARM_REG_PC);
    std::optional<Stop> before = stop.save();
    stop.stop(Stop::Why::look_again); // should the block hook see anything: charge nothing
    engine.start(engine.start_address(), pc);
    stop.restore(std::move(before));
    engine.forget_translations(pc, 4);
}

RunResult Cpu::Impl::step_one() {
    DebugSession& d = *debug;
    const uint32_t pc = reg(UC_ARM_REG_PC);
    const auto forget_step = [&] { engine.forget_translations(pc, 4); };
    stop.target.reset();
    d.begin_step(counts);
    for (;;) {
        // As one slice of the run loop, with no limit but the next event.
        clock_hz = board.mck_hz();
        limit_cycles = slice_end = never;
        stop.go_on();
        forget_step();
        const uc_err err =
            engine.run_one_instruction(pc | (reg(UC_ARM_REG_CPSR) & cpsr_thumb ? 1 : 0));
        const bool ran = d.step_ran(counts);
        // The count covers the block charged when it was entered, but only the instruction
        // stepped has run: its accesses brought the board up to their own cycles, and the
        // board catches up with the rest once the block is over (before the next block, as in
        // a run). Ahead of the block, its later accesses would all meet the same board time.
        if (!ran || d.step_crossed()) catch_up();
        if (!stop.faulted())
            if (auto f = engine.error_fault(err, time.address())) stop.fail(std::move(*f));
        if (stop.faulted()) break;
        // Stopped before the block for an event due first: it has run now; go again.
        if (ran) break;
    }
    forget_step();
    // The block the step stopped before, if the engine translated it for the step.
    engine.forget_translations(reg(UC_ARM_REG_PC), 4);
    d.end_step();
    start_where_stopped();
    if (stop.faulted()) return {RunResult::End::fault, stop.stop()->fault};
    if (const auto& halt = board.halt_reason())
        return {RunResult::End::fault,
                Fault{Fault::Kind::halt, reg(UC_ARM_REG_PC), 0, 0, 0, *halt}};
    const uint32_t now = reg(UC_ARM_REG_PC);
    const CachedBlock* block = time.block();
    if (!d.step_crossed() && now == pc + 4 && block != nullptr &&
        now < time.address() + block->size)
        d.stopped_inside(now);
    if (auto r = stop_result(UC_ERR_OK)) return *r; // a wait for ever
    if (d.take_watched()) return {RunResult::End::watched, std::nullopt, now};
    return {RunResult::End::stepped, std::nullopt, now};
}

RunResult Cpu::Impl::step_to_watch() {
    const uint32_t instructions = debug->rolled_back_instructions();
    for (uint32_t n = 0; n < instructions; ++n) {
        const RunResult r = step_one();
        if (r.end != RunResult::End::stepped) return r; // the access (End::watched), or a fault
    }
    // The block ran again without the access (it cannot, the run being the same): stop here.
    return {RunResult::End::watched, std::nullopt, reg(UC_ARM_REG_PC)};
}

} // namespace sim
