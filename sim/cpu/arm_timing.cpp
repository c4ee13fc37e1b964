// ARM7TDMI instruction timing, as the ARM7TDMI Technical Reference Manual (ARM DDI 0029, chapter
// "Instruction Cycle Timings") gives it in sequential (S), non-sequential (N) and internal (I)
// cycles, each one master-clock cycle plus, for S and N cycles on flash, the wait states:
//
//   data processing        1S            +1I with a register-specified shift, +1S+1N if Rd = PC
//   MRS, MSR               1S
//   LDR, LDRB, LDRH, ...   1S+1N+1I      +1S+1N if Rd = PC
//   STR, STRB, STRH        2N
//   LDM                    nS+1N+1I      +1S+1N if the list holds PC
//   STM                    (n-1)S+2N
//   SWP                    1S+2N+1I
//   B, BL, BX              2S+1N
//   MUL / MLA              1S+mI / 1S+(m+1)I
//   UMULL, SMULL / ..MLAL  1S+(m+1)I / 1S+(m+2)I
//
// m (1 to 4) depends on the significant bytes of the multiplier; a fixed m = 2 stands for it.
// An instruction whose condition fails costs 1S; that is applied only to a conditional branch
// that ends a block (the next block tells whether it was taken); other conditional
// instructions are charged as executed.
//
// Memory cycles: one fetch per instruction, two more when the PC is written (the pipeline
// refill), each paying the wait states of the code's memory. Of data accesses only PC-relative
// loads (literal pools) are known to read flash; other loads and stores are charged as RAM or
// peripheral accesses, which have no wait states.
#include "sim/cpu/arm_timing.h"

#include <bit>

namespace sim {

namespace {

constexpr uint32_t pc = 15, sp = 13;
constexpr uint32_t multiply_m = 2;

constexpr uint32_t bits(uint32_t value, int high, int low) {
    return (value >> low) & ((2u << (high - low)) - 1);
}
constexpr bool bit(uint32_t value, int n) {
    return (value >> n) & 1u;
}

struct Cost {
    uint32_t cycles = 1;
    uint32_t fetches = 1;
    bool literal = false;
    bool store = false;
    bool writes_pc = false;
    bool writes_sp = false;
    bool bx = false;
    bool msr = false; // may change the mode, and with it which SP is in use
    const char* invalid = nullptr;
};

Cost invalid(const char* what) {
    Cost c;
    c.invalid = what;
    return c;
}

// Rd = PC: the pipeline refills, 1S + 1N more, both fetches.
void add_pc_write(Cost& c) {
    c.writes_pc = true;
    c.cycles += 2;
    c.fetches += 2;
}

Cost load(uint32_t rn, uint32_t rd, bool writeback) {
    Cost c{.cycles = 3};
    c.literal = rn == pc;
    if (rd == pc) add_pc_write(c);
    c.writes_sp = rd == sp || (writeback && rn == sp);
    return c;
}

Cost store(uint32_t rn, bool writeback) {
    Cost c{.cycles = 2, .store = true};
    c.writes_sp = writeback && rn == sp;
    return c;
}

// Encodings with bits 27:25 = 000: data processing with a register operand, multiplies,
// halfword and signed transfers, SWP, MRS/MSR, BX, and the ARMv5 extensions of that space.
Cost decode_000(uint32_t insn) {
    const uint32_t rn = bits(insn, 19, 16), rd = bits(insn, 15, 12);
    const bool writeback = !bit(insn, 24) || bit(insn, 21);
    if (bits(insn, 7, 4) == 0b1001) {
        if (bits(insn, 27, 23) == 0b00000) { // MUL, MLA
            if (bit(insn, 22)) return invalid("UMAAL (ARMv6)");
            return Cost{.cycles = 1 + multiply_m + (bit(insn, 21) ? 1u : 0u)};
        }
        if (bits(insn, 27, 23) == 0b00001) // UMULL, UMLAL, SMULL, SMLAL
            return Cost{.cycles = 2 + multiply_m + (bit(insn, 21) ? 1u : 0u)};
        if (bits(insn, 27, 23) == 0b00010 && bits(insn, 21, 20) == 0) // SWP, SWPB
            return Cost{.cycles = 4, .store = true};
        return invalid("LDREX/STREX (ARMv6)");
    }
    if (bit(insn, 7) && bit(insn, 4)) { // halfword and signed byte transfers
        const uint32_t sh = bits(insn, 6, 5);
        if (!bit(insn, 20)) {
            if (sh == 0b01) return store(rn, writeback);
            return invalid("LDRD/STRD (ARMv5TE)");
        }
        return load(rn, rd, writeback);
    }
    const uint32_t opcode = bits(insn, 24, 21);
    const bool compare_only = opcode >= 0b1000 && opcode <= 0b1011;
    if (compare_only && !bit(insn, 20)) { // the miscellaneous space
        if ((insn & 0x0FFFFFF0) == 0x012FFF10) {
            Cost c{.cycles = 3, .fetches = 3, .writes_pc = true, .bx = true};
            return c;
        }
        if ((insn & 0x0FFFFFF0) == 0x012FFF30) return invalid("BLX (ARMv5)");
        if ((insn & 0x0FFF0FF0) == 0x016F0F10) return invalid("CLZ (ARMv5)");
        if ((insn & 0x0FF000F0) == 0x01200070) return invalid("BKPT (ARMv5)");
        if (bits(insn, 7, 4) == 0b0000 && (insn & 0x0FBF0FFF) == 0x010F0000) return Cost{}; // MRS
        if (bits(insn, 7, 4) == 0b0000 && (insn & 0x0FB0FFF0) == 0x0120F000)
            return Cost{.msr = true}; // MSR
        if (bits(insn, 7, 4) == 0b0101) return invalid("QADD/QSUB (ARMv5TE)");
        if (bit(insn, 7) && !bit(insn, 4)) return invalid("signed halfword multiply (ARMv5TE)");
        return invalid("undefined encoding");
    }
    Cost c;
    if (bit(insn, 4)) ++c.cycles; // shift by a register: one internal cycle
    if (!compare_only) {
        if (rd == pc) add_pc_write(c);
        c.writes_sp = rd == sp;
    }
    return c;
}

Cost decode(uint32_t insn) {
    if (bits(insn, 31, 28) == 0xF) {
        if (bits(insn, 27, 25) == 0b101) return invalid("BLX (ARMv5)");
        return invalid("unconditional-space instruction (ARMv5)");
    }
    const uint32_t rn = bits(insn, 19, 16), rd = bits(insn, 15, 12);
    switch (bits(insn, 27, 25)) {
    case 0b000:
        return decode_000(insn);
    case 0b001: {
        const uint32_t opcode = bits(insn, 24, 21);
        const bool compare_only = opcode >= 0b1000 && opcode <= 0b1011;
        if (compare_only && !bit(insn, 20)) {
            if (bit(insn, 21)) return Cost{.msr = true}; // MSR with an immediate
            return invalid("MOVW/MOVT (ARMv6T2)");
        }
        Cost c;
        if (!compare_only) {
            if (rd == pc) add_pc_write(c);
            c.writes_sp = rd == sp;
        }
        return c;
    }
    case 0b011:
        if (bit(insn, 4)) return invalid("undefined instruction");
        [[fallthrough]];
    case 0b010: {
        const bool writeback = !bit(insn, 24) || bit(insn, 21);
        return bit(insn, 20) ? load(rn, rd, writeback) : store(rn, writeback);
    }
    case 0b100: {
        const uint32_t list = bits(insn, 15, 0);
        const uint32_t n = static_cast<uint32_t>(std::popcount(list));
        const bool writeback = bit(insn, 21);
        if (bit(insn, 20)) { // LDM: nS + 1N + 1I
            Cost c{.cycles = n + 2};
            if (bit(list, pc)) add_pc_write(c);
            c.writes_sp = bit(list, sp) || (writeback && rn == sp);
            return c;
        }
        // STM: (n-1)S + 2N
        return Cost{.cycles = n + 1, .store = true, .writes_sp = writeback && rn == sp};
    }
    case 0b101: // B, BL: 2S + 1N
        return Cost{.cycles = 3, .fetches = 3, .writes_pc = true};
    case 0b110:
        return invalid("coprocessor transfer (no coprocessor on this chip)");
    default:                                                       // 0b111
        if (bit(insn, 24)) return Cost{.cycles = 3, .fetches = 3}; // SWI: 2S + 1N
        return invalid("coprocessor instruction (no coprocessor on this chip)");
    }
}

} // namespace

BlockCost block_cost(std::span<const uint32_t> instructions) {
    BlockCost block;
    for (size_t i = 0; i < instructions.size(); ++i) {
        const uint32_t insn = instructions[i];
        const Cost c = decode(insn);
        if (c.invalid != nullptr) {
            block.invalid_offset = static_cast<uint32_t>(4 * i);
            block.invalid_what = c.invalid;
            return block;
        }
        block.cycles += c.cycles;
        block.fetches += c.fetches;
        block.literal_loads += c.literal ? 1 : 0;
        block.has_store |= c.store;
        // The stack check reads SP after the block: an SP written before a mode change is
        // another mode's, not the one then in use.
        if (c.writes_sp) block.writes_sp = true;
        if (c.msr) block.writes_sp = false;
        block.has_msr |= c.msr;
        const bool last = i + 1 == instructions.size();
        if (last) {
            block.ends_in_bx = c.bx;
            if (c.writes_pc && bits(insn, 31, 28) != 0xE) {
                block.untaken_cycles = c.cycles - 1;
                block.untaken_fetches = c.fetches - 1;
            }
        }
    }
    return block;
}

} // namespace sim
