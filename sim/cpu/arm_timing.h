// Cycle costs of ARM (ARMv4T) instructions on the ARM7TDMI, decoded once per translated block
// of the CPU engine, and the encodings an ARM7TDMI would not execute.
#pragma once

#include <cstdint>
#include <span>

namespace sim {

// What one block costs, split so that the flash wait states (which MC_FMR can change at any
// time) are added when the block runs: cycles + wait_states * (fetches + literal_loads) for
// code in flash, cycles alone for code in RAM.
struct BlockCost {
    uint32_t cycles = 0;        // S + N + I cycles with no wait state
    uint32_t fetches = 0;       // instruction fetches (each pays the code memory's wait states)
    uint32_t literal_loads = 0; // PC-relative loads: reads of the code memory itself
    bool has_store = false;     // some instruction writes memory
    bool writes_sp = false;     // the block changes the value of the SP in use at its end
    bool ends_in_bx = false;    // the last instruction is BX (may enter Thumb state)
    bool has_msr = false;       // some instruction writes the CPSR (may change the mode)
    // When the last instruction is a conditional branch that falls through: what it did not
    // spend (cycles and fetches).
    uint32_t untaken_cycles = 0;
    uint32_t untaken_fetches = 0;
    // First encoding that is not ARMv4T ARM code (or that the chip has no unit for): its
    // offset in the block and what it is; what == nullptr when every instruction is valid.
    uint32_t invalid_offset = 0;
    const char* invalid_what = nullptr;
};

BlockCost block_cost(std::span<const uint32_t> instructions);

} // namespace sim
