// Faults as the CPU finds them: the engine's memory faults and exceptions, blocks the ARM7TDMI
// cannot run, the stack below its limit, narrow peripheral accesses and device errors; each kept
// in the stop state as the reason the run ends, at the block running or the access's own PC.
#pragma once

#include "sim/cpu/arm_timing.h"
#include "sim/cpu/block_timeline.h"
#include "sim/cpu/engine.h"
#include "sim/cpu/flash_latch.h"
#include "sim/cpu/stop_state.h"

#include <cstdint>

namespace sim {

class FaultReports {
  public:
    // The CPU's parts, which outlive the reports.
    FaultReports(Engine& engine, const BlockTimeline& time, StopState& stop, FlashLatch& latch)
        : engine_(engine), time_(time), stop_(stop), latch_(latch) {}

    // The engine's hooks: an access outside the memories or against their protection (a store
    // into the flash window goes to its latch: true, the access is served), and an exception
    // (which ends the run rather than enter its mode).
    bool memory_fault(uc_mem_type type, uint32_t address, unsigned size, uint32_t value);
    void exception(uint32_t intno);

    // The block hook's: a block outside the memories, one with an instruction the ARM7TDMI does
    // not have, one at a PC off a word (these three stop the engine), the stack below its
    // limit in User mode, a BX of the firmware into Thumb code.
    [[gnu::cold, gnu::noinline]] void outside_memories(uint32_t address);
    [[gnu::cold, gnu::noinline]] void invalid_instruction(uint32_t address, const BlockCost& cost);
    [[gnu::cold, gnu::noinline]] void unaligned_block(uint32_t address);
    [[gnu::cold, gnu::noinline]] void stack_overflow(uint32_t sp, uint32_t limit);
    [[gnu::cold, gnu::noinline]] void thumb_entered(uint32_t address);
    // The peripheral windows': an access narrower than a word or off one, and a model's report
    // (a device fault at the access's instruction).
    [[gnu::cold, gnu::noinline]] void narrow_access(uint32_t address, unsigned size,
                                                    const char* access);
    [[gnu::cold, gnu::noinline]] void device(const char* what);

  private:
    Engine& engine_;
    const BlockTimeline& time_;
    StopState& stop_;
    FlashLatch& latch_;
};

} // namespace sim
