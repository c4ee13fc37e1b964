// A watchpoint's stop right after the instruction that made the access, as the core's
// watchpoint unit reports it. The engine runs a block to its end before the access can stop
// it, so while the debugger watches, each block's start is kept (its registers, the count
// before it) with the RAM it writes; the block that hit is then put back to its start, as if
// the run had stopped before it, and stepped up to the access, which is the stop. A block that
// touched a peripheral cannot be put back (the model has seen the access), nor one that
// switched modes (banked registers): there the stop stays at the block's end.
#include "sim/cpu/debug_session.h"

#include <cstring>

namespace sim {

namespace {
constexpr std::array<int, 17> kept_registers = {
    UC_ARM_REG_R0,  UC_ARM_REG_R1, UC_ARM_REG_R2, UC_ARM_REG_R3, UC_ARM_REG_R4,  UC_ARM_REG_R5,
    UC_ARM_REG_R6,  UC_ARM_REG_R7, UC_ARM_REG_R8, UC_ARM_REG_R9, UC_ARM_REG_R10, UC_ARM_REG_R11,
    UC_ARM_REG_R12, UC_ARM_REG_SP, UC_ARM_REG_LR, UC_ARM_REG_PC, UC_ARM_REG_CPSR};
} // namespace

// Only a block that may make an access is kept; a step's block is not put back.
void DebugSession::block_entered(uint32_t address, uint32_t size, const BlockCost& cost,
                                 const RunCounts& counts) {
    if (stepping_) return;
    if (!cost.has_store && !cost.has_load) {
        watch_start_.valid = false;
        return;
    }
    WatchStart& s = watch_start_;
    engine_.read_registers(kept_registers, s.regs);
    s.address = address;
    s.size = size;
    s.time = time_.mark();
    s.counts = counts;
    s.valid = true;
    ram_writes_.clear();
}

void DebugSession::note_ram_write(uint32_t address, unsigned size) {
    RamWrite w{address, size, {}};
    const uint8_t* bytes = engine_.host_pointer(address, size);
    if (bytes == nullptr || size > w.old.size()) {
        watch_start_.valid = false; // cannot be put back
        return;
    }
    std::memcpy(w.old.data(), bytes, size);
    ram_writes_.push_back(w);
}

bool DebugSession::can_roll_back(const RunCounts& counts, bool board_untouched) const {
    const WatchStart& s = watch_start_;
    const CachedBlock* block = time_.block();
    return s.valid && !stop_.faulted() && board_untouched && time_.address() == s.address &&
           counts.blocks == s.counts.blocks + 1 &&
           counts.peripheral_writes == s.counts.peripheral_writes && block != nullptr &&
           !block->cost.has_msr;
}

void DebugSession::roll_back(RunCounts& counts) {
    for (auto w = ram_writes_.rbegin(); w != ram_writes_.rend(); ++w)
        std::memcpy(engine_.host_pointer(w->address, w->size), w->old.data(), w->size);
    ram_writes_.clear();
    // The CPSR first: the mode, and with it the banked registers, is the block's own.
    engine_.set_reg(UC_ARM_REG_CPSR, watch_start_.regs[16]);
    for (size_t r = 0; r < 16; ++r)
        engine_.set_reg(kept_registers[r], watch_start_.regs[r]);
    time_.rewind(watch_start_.time);
    counts.blocks = watch_start_.counts.blocks;
    watch_start_.valid = false;
}

} // namespace sim
