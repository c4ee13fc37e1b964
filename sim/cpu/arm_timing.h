// Cycle costs of ARM (ARMv4T) instructions on the ARM7TDMI, decoded once per translated block
// of the CPU engine, and the encodings an ARM7TDMI would not execute.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace sim {

inline constexpr uint8_t no_register = 0xFF;

// One instruction of a block as the cycle model sees it while the block runs: where it starts
// in the block's time, which memory it may touch (so that a peripheral access can be placed
// at its own cycle), and what it was charged for that the flags or a register may take back.
struct InsnTiming {
    enum class Access : uint8_t { none, load, store, load_multiple, store_multiple, swap };
    uint32_t cycles_before = 0;  // S + N + I cycles of the block's instructions before it
    uint32_t fetches_before = 0; // their fetches (each pays the code memory's wait states)
    uint16_t writes = 0;         // registers it may write (bit n: rn)
    uint8_t cond = 0xE;          // condition field
    bool sets_flags = false;     // may write N, Z, C or V
    Access access = Access::none;
    uint8_t rn = 0;            // base register of a transfer
    uint8_t words = 0;         // words of a block transfer
    uint8_t transfers = 0;     // bus transfers it makes: 1, 2 for a swap, the words of LDM, STM
    bool offset_known = false; // single transfer: the address is Rn + offset (Rn if post-indexed)
    int32_t offset = 0;
    // Cycles charged that are not spent when the condition fails (all but the 1S fetch).
    uint8_t fail_saving = 0;
    // TST, TEQ, CMP, CMN (opcode 8 to 11; 0: none) of Rn against an unshifted register Rm or
    // an immediate: flags the cycle model can work out itself.
    uint8_t compare = 0;
    uint8_t rm = 0xFF; // no_register: against the immediate
    bool immediate_rotated = false;
    uint32_t immediate = 0;
    // Multiplies are charged with m = 4; the multiplier's register tells the real m.
    bool multiply = false;
    bool multiply_unsigned = false; // UMULL, UMLAL: only leading zero bytes count
    uint8_t rs = 0;
    // Registers (bit n: rn; bit 16: the CPSR) that it or a later instruction of the block may
    // change: a value read at this instruction's access is still the engine's at any later
    // point of the block unless its bit is set here.
    uint32_t changes_from = 0;
    // Instructions from this one on that the run-time corrections only pass over (unconditional,
    // no multiply, no flags written; 0: this one is not), and the registers they may write.
    uint16_t plain_run = 0;
    uint16_t run_writes = 0;
    // The first instruction from this one on that reads (next_read) or writes (next_write)
    // memory; the block's size when none does.
    uint16_t next_read = 0;
    uint16_t next_write = 0;
};

constexpr bool reads_memory(InsnTiming::Access a) {
    using enum InsnTiming::Access;
    return a == load || a == load_multiple || a == swap;
}
constexpr bool writes_memory(InsnTiming::Access a) {
    using enum InsnTiming::Access;
    return a == store || a == store_multiple || a == swap;
}

inline constexpr uint32_t cpsr_bit = 1u << 16;

// What one block costs, split so that the flash wait states (which MC_FMR can change at any
// time) are added when the block runs: cycles + wait_states * fetches for code in flash,
// cycles alone for code in RAM. Data reads of the flash and peripheral-bus cycles are added
// per access, as they happen.
struct BlockCost {
    uint32_t cycles = 0;     // S + N + I cycles with no wait state, multiplies at m = 4
    uint32_t fetches = 0;    // instruction fetches (each pays the code memory's wait states)
    bool has_store = false;  // some instruction writes memory
    bool has_load = false;   // some instruction reads memory
    bool writes_sp = false;  // the block changes the value of the SP in use at its end
    bool ends_in_bx = false; // the last instruction is BX (may enter Thumb state)
    bool has_msr = false;    // some instruction writes the CPSR (may change the mode)
    // Some instruction (not the last, see untaken_*) is conditional with something to save,
    // or a multiply: the run-time flags and registers correct its charge.
    bool adjustable = false;
    // When the last instruction is a conditional branch that falls through: what it did not
    // spend (cycles and fetches).
    uint32_t untaken_cycles = 0;
    uint32_t untaken_fetches = 0;
    // First encoding that is not ARMv4T ARM code (or that the chip has no unit for): its
    // offset in the block and what it is; what == nullptr when every instruction is valid.
    uint32_t invalid_offset = 0;
    const char* invalid_what = nullptr;
    // The registers (bit n: rn, bit 16: the CPSR) that the block may change; every one for a
    // block without decoded instructions.
    uint32_t may_change = ~0u;
    std::vector<InsnTiming> insns;
};

BlockCost block_cost(std::span<const uint32_t> instructions);

// The condition field against the CPSR's flags (ARM ARM, condition codes).
constexpr bool condition_holds(uint32_t cond, bool n, bool z, bool c, bool v) {
    switch (cond) {
    case 0x0:
        return z;
    case 0x1:
        return !z;
    case 0x2:
        return c;
    case 0x3:
        return !c;
    case 0x4:
        return n;
    case 0x5:
        return !n;
    case 0x6:
        return v;
    case 0x7:
        return !v;
    case 0x8:
        return c && !z;
    case 0x9:
        return !c || z;
    case 0xA:
        return n == v;
    case 0xB:
        return n != v;
    case 0xC:
        return !z && n == v;
    case 0xD:
        return z || n != v;
    default:
        return true;
    }
}

// Per condition, bit f set when it holds for the flags f = NZCV (CPSR bits 31 to 28).
inline constexpr std::array<uint16_t, 16> conditions_holding = [] {
    std::array<uint16_t, 16> table{};
    for (uint32_t cond = 0; cond < 16; ++cond)
        for (uint32_t f = 0; f < 16; ++f)
            if (condition_holds(cond, f & 8, f & 4, f & 2, f & 1))
                table[cond] = static_cast<uint16_t>(table[cond] | (1u << f));
    return table;
}();

// The condition field against the CPSR's flags. Inline and a table look-up: the cycle model
// asks it for every conditional instruction of a block that a peripheral access passes.
constexpr bool condition_passes(uint32_t cond, uint32_t cpsr) {
    return (conditions_holding[cond & 0xF] >> (cpsr >> 28)) & 1u;
}

// The CPSR after a compare instruction (InsnTiming::compare) of a against b (Rn's value and
// Rm's or the immediate), from the CPSR before.
constexpr uint32_t compare_flags(const InsnTiming& t, uint32_t cpsr, uint32_t a, uint32_t b) {
    constexpr uint32_t n = 1u << 31, z = 1u << 30, c = 1u << 29, v = 1u << 28;
    uint32_t result = 0;
    uint32_t flags = cpsr;
    switch (t.compare) {
    case 0x8: // TST
    case 0x9: // TEQ: C from the shifter (an immediate's bit 31 when rotated), V kept
        result = t.compare == 0x8 ? a & b : a ^ b;
        if (t.rm == no_register && t.immediate_rotated) flags = (flags & ~c) | (b & n ? c : 0);
        break;
    case 0xA: // CMP
        result = a - b;
        flags = (flags & ~(c | v)) | (a >= b ? c : 0) | (((a ^ b) & (a ^ result)) & n ? v : 0);
        break;
    default: // CMN
        result = a + b;
        flags = (flags & ~(c | v)) | (result < a ? c : 0) | ((~(a ^ b) & (a ^ result)) & n ? v : 0);
        break;
    }
    return (flags & ~(n | z)) | (result & n) | (result == 0 ? z : 0);
}

// m of a multiply by this multiplier value: 1 to 4, from its significant bytes.
uint32_t multiplier_cycles(uint32_t multiplier, bool is_unsigned);

} // namespace sim
