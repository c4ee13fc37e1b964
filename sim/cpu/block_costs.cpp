// The block cost cache: first sight of a block, and forgetting when the debugger writes code.
#include "sim/cpu/block_costs.h"

#include <algorithm>
#include <cstring>

namespace sim {

void BlockCosts::compute(CachedBlock& entry, uint32_t address, uint32_t size,
                         const Engine& engine) {
    std::vector<uint32_t> words(size / 4);
    const uint8_t* code = engine.host_pointer(address, size);
    // The block hook refuses blocks that are not whole words in flash or RAM before this.
    if (code != nullptr && !words.empty()) std::memcpy(words.data(), code, words.size() * 4);
    entry.cost = block_cost(words);
    entry.size = size;
}

void BlockCosts::forget(uint32_t address) {
    std::vector<CachedBlock>& table = memory_map::in_flash(address) ? flash_ : ram_;
    std::fill(table.begin(), table.end(), CachedBlock{});
}

} // namespace sim
