// The cycle model's memory of the blocks it has costed: one entry per word of flash (both
// views share it) and of RAM, made from the block's instructions the first time the engine
// enters it there with that size.
#pragma once

#include "sim/cpu/arm_timing.h"
#include "sim/cpu/engine.h"
#include "sim/cpu/memory_map.h"

#include <cstdint>
#include <vector>

namespace sim {

struct CachedBlock {
    uint32_t size = 0; // 0: no entry
    BlockCost cost;
    // The entry of the block the engine entered after this one last time, and its address
    // (odd: none yet): most blocks go on to the same block as the time before, whose entry is
    // then found without the look-up and the checks its address passed then.
    uint32_t next_address = 1;
    bool next_in_flash = false;
    CachedBlock* next = nullptr;
};

class BlockCosts {
  public:
    // The block of `size` bytes at `address` (in flash or RAM) of the engine's memories.
    // Inline: asked for every block the engine enters.
    CachedBlock& at(uint32_t address, uint32_t size, const Engine& engine) {
        CachedBlock& entry = memory_map::in_ram(address)
                                 ? ram_[(address - memory_map::ram_base) / 4]
                                 : flash_[(address % memory_map::flash_size) / 4];
        if (entry.size != size) compute(entry, address, size, engine);
        return entry;
    }
    // Code in the memory of `address` may have changed: every cost there goes.
    void forget(uint32_t address);

  private:
    [[gnu::noinline]] static void compute(CachedBlock& entry, uint32_t address, uint32_t size,
                                          const Engine& engine);

    std::vector<CachedBlock> flash_ = std::vector<CachedBlock>(memory_map::flash_size / 4);
    std::vector<CachedBlock> ram_ = std::vector<CachedBlock>(memory_map::ram_size / 4);
};

} // namespace sim
