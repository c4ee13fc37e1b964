// A watchpoint's stop right after the instruction that made the access, as the core's
// watchpoint unit reports it. The engine runs a block to its end before the access can stop
// it, so while the debugger watches, each block's start is kept (its registers, the cycle
// model's place) with the RAM it writes; the block that hit is then put back to its start and
// stepped up to the access, which is the stop. A block that touched a peripheral cannot be
// put back (the model has seen the access), nor one that switched modes (banked registers):
// there the stop stays at the block's end.
#include "sim/cpu/cpu_impl.h"

#include <cstring>

namespace sim {

void Cpu::Impl::note_block_start(uint32_t address, uint32_t size) {
    WatchStart& s = watch_start;
    static constexpr std::array<int, 17> ids = {
        UC_ARM_REG_R0,  UC_ARM_REG_R1, UC_ARM_REG_R2, UC_ARM_REG_R3, UC_ARM_REG_R4,  UC_ARM_REG_R5,
        UC_ARM_REG_R6,  UC_ARM_REG_R7, UC_ARM_REG_R8, UC_ARM_REG_R9, UC_ARM_REG_R10, UC_ARM_REG_R11,
        UC_ARM_REG_R12, UC_ARM_REG_SP, UC_ARM_REG_LR, UC_ARM_REG_PC, UC_ARM_REG_CPSR};
    std::array<void*, 17> pointers;
    for (size_t i = 0; i < pointers.size(); ++i)
        pointers[i] = &s.regs[i];
    // The engine takes the register list as non-const; it does not write it.
    uc_reg_read_batch(uc.get(), const_cast<int*>(ids.data()), pointers.data(),
                      static_cast<int>(ids.size()));
    s.address = address;
    s.size = size;
    s.cycles = cycles;
    s.prev = prev;
    s.last_block = last_block;
    s.prev_untaken = prev_untaken;
    s.blocks = blocks;
    s.peripheral_writes = peripheral_writes;
    s.poll_count = poll_count;
    s.valid = true;
    ram_writes.clear();
}

void Cpu::Impl::note_ram_write(uint32_t address, unsigned size) {
    RamWrite w{address, size, {}};
    const uint8_t* bytes = host_pointer(address, size);
    if (bytes == nullptr || size > w.old.size()) {
        watch_start.valid = false; // cannot be put back
        return;
    }
    std::memcpy(w.old.data(), bytes, size);
    ram_writes.push_back(w);
}

bool Cpu::Impl::can_roll_back() const {
    const WatchStart& s = watch_start;
    return s.valid && !fault && !board.halt_reason() && last_block == s.address &&
           blocks == s.blocks + 1 && peripheral_writes == s.peripheral_writes && reads.empty() &&
           prev != nullptr && !prev->cost.has_msr;
}

void Cpu::Impl::roll_back_block() {
    WatchStart& s = watch_start;
    for (auto w = ram_writes.rbegin(); w != ram_writes.rend(); ++w)
        std::memcpy(host_pointer(w->address, w->size), w->old.data(), w->size);
    ram_writes.clear();
    // The CPSR first: the mode, and with it the banked registers, is the block's own.
    uc_reg_write(uc.get(), UC_ARM_REG_CPSR, &s.regs[16]);
    for (int r = 0; r < 16; ++r)
        uc_reg_write(uc.get(), uc_reg(static_cast<Reg>(r)), &s.regs[r]);
    cycles = s.cycles;
    prev = s.prev;
    last_block = s.last_block;
    prev_untaken = s.prev_untaken;
    blocks = s.blocks;
    poll_count = s.poll_count;
    settled = true; // as stop_before_block leaves it: the block before is settled, this one not
    reads.clear();
    held_now = held_in_block = 0;
    watched = false;
    s.valid = false;
}

RunResult Cpu::Impl::step_to_watch() {
    const uint32_t instructions = watch_start.size / 4;
    for (uint32_t n = 0; n < instructions; ++n) {
        const RunResult r = step_one();
        if (r.end != RunResult::End::stepped) return r; // the access (End::watched), or a fault
    }
    // The block ran again without the access (it cannot, the run being the same): stop here.
    return {RunResult::End::watched, std::nullopt, reg(UC_ARM_REG_PC)};
}

} // namespace sim
