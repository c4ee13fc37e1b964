// The CPU's debugging calls (cpu.h): the runs and steps are the debugger's part's
// (debug_runs.h); here are the register and memory writes and the processor's reset.
#include "sim/cpu/cpu_impl.h"

#include <cstdio>
#include <utility>

namespace sim {

// Lets a debugger run the processor and change its state. Runs and steps go to the DebugRuns
// object made on attaching, so both throw SimError before that. Memory writes and CPSR writes
// change the engine first and then notify m.blocks.
void Cpu::attach_debugger(CpuDebugger& debugger) {
    Impl& m = *impl_;
    m.debug =
        std::make_unique<DebugRuns>(debugger, m.board, m.engine, m.blocks.time(), m.blocks.stop(),
                                    m.blocks.slice(), m.sync, m.blocks, m.loop);
}

RunResult Cpu::debug_run(double seconds, const std::function<bool()>& stop_requested) {
    if (!impl_->debug) throw SimError("debug_run: no debugger attached");
    return impl_->debug->run(seconds, stop_requested);
}

RunResult Cpu::step() {
    if (!impl_->debug) throw SimError("step: no debugger attached");
    return impl_->debug->step();
}

// An empty result means accepted. Only the low five bits count: 0x60000010 masks to 0x10, user
// mode, and passes, while 0x14 matches no case and is refused.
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
    // Checked before the engine is touched, so a refused value leaves the register unchanged.
    if (r == Reg::cpsr)
        if (std::string why = cpsr_refusal(value); !why.empty()) throw SimError(why);
    m.engine.set_reg(engine_reg_id(r), value);
    if (r == Reg::cpsr) m.blocks.cpsr_written(value);
}

bool Cpu::write(uint32_t address, std::span<const uint8_t> bytes) {
    Impl& m = *impl_;
    // Host memory is written directly, past the engine's read-only mapping of flash. A range not
    // wholly inside one memory writes nothing.
    uint8_t* to = m.engine.host_pointer(address, bytes.size());
    if (to == nullptr) return false;
    std::copy(bytes.begin(), bytes.end(), to);
    m.blocks.forget_code(address, bytes.size());
    return true;
}

void Cpu::reset_core() {
    impl_->loop.reset_processor();
}

} // namespace sim
