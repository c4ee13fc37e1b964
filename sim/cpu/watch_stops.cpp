// A watchpoint's stop right after the instruction that made the access, as the core's
// watchpoint unit reports it. The engine runs a block to its end before the access can stop
// it, so while the debugger watches, each block's start is kept (its registers, the count
// before it) with the RAM it writes; the block that hit is then put back to its start, as if
// the run had stopped before it, and stepped up to the access, which is the stop. A block that
// touched a peripheral cannot be put back (the model has seen the access), nor one that
// switched modes (banked registers): there the stop stays at the block's end.
#include "sim/cpu/cpu_impl.h"

#include <cstring>

namespace sim {

namespace {
constexpr std::array<int, 17> kept_registers = {
    UC_ARM_REG_R0,  UC_ARM_REG_R1, UC_ARM_REG_R2, UC_ARM_REG_R3, UC_ARM_REG_R4,  UC_ARM_REG_R5,
    UC_ARM_REG_R6,  UC_ARM_REG_R7, UC_ARM_REG_R8, UC_ARM_REG_R9, UC_ARM_REG_R10, UC_ARM_REG_R11,
    UC_ARM_REG_R12, UC_ARM_REG_SP, UC_ARM_REG_LR, UC_ARM_REG_PC, UC_ARM_REG_CPSR};
} // namespace

void Cpu::Impl::note_block_start(uint32_t address, uint32_t size) {
    DebugSession::WatchStart& s = debug->watch_start;
    engine.read_registers(kept_registers, s.regs);
    s.address = address;
    s.size = size;
    s.time = time.mark();
    s.blocks = blocks;
    s.peripheral_writes = peripheral_writes;
    s.valid = true;
    debug->ram_writes.clear();
}

void Cpu::Impl::note_ram_write(uint32_t address, unsigned size) {
    DebugSession::RamWrite w{address, size, {}};
    const uint8_t* bytes = engine.host_pointer(address, size);
    if (bytes == nullptr || size > w.old.size()) {
        debug->watch_start.valid = false; // cannot be put back
        return;
    }
    std::memcpy(w.old.data(), bytes, size);
    debug->ram_writes.push_back(w);
}

bool Cpu::Impl::can_roll_back() const {
    const DebugSession::WatchStart& s = debug->watch_start;
    const CachedBlock* block = time.block();
    return s.valid && !stop.faulted() && !board.halt_reason() && time.address() == s.address &&
           blocks == s.blocks + 1 && peripheral_writes == s.peripheral_writes &&
           !poll.block_read() && block != nullptr && !block->cost.has_msr;
}

void Cpu::Impl::roll_back_block() {
    DebugSession& d = *debug;
    for (auto w = d.ram_writes.rbegin(); w != d.ram_writes.rend(); ++w)
        std::memcpy(engine.host_pointer(w->address, w->size), w->old.data(), w->size);
    d.ram_writes.clear();
    // The CPSR first: the mode, and with it the banked registers, is the block's own.
    engine.set_reg(UC_ARM_REG_CPSR, d.watch_start.regs[16]);
    for (size_t r = 0; r < 16; ++r)
        engine.set_reg(kept_registers[r], d.watch_start.regs[r]);
    time.rewind(d.watch_start.time);
    blocks = d.watch_start.blocks;
    d.watch_start.valid = false;
}

RunResult Cpu::Impl::step_to_watch() {
    debug->watched = false;
    const uint32_t instructions = debug->watch_start.size / 4;
    for (uint32_t n = 0; n < instructions; ++n) {
        const RunResult r = step_one();
        if (r.end != RunResult::End::stepped) return r; // the access (End::watched), or a fault
    }
    // The block ran again without the access (it cannot, the run being the same): stop here.
    return {RunResult::End::watched, std::nullopt, reg(UC_ARM_REG_PC)};
}

} // namespace sim
