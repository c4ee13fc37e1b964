// ARM7TDMI instruction timing. Where the sources are clear the model follows them; where they
// leave room it takes the slower reading, so that the virtual board never flatters the
// firmware. Each rule and its source:
//
// The ARM7TDMI Technical Reference Manual (ARM DDI 0029, chapter "Instruction Cycle Timings")
// gives each instruction in sequential (S), non-sequential (N) and internal (I) cycles, each
// one master-clock cycle plus, for S and N cycles on flash, the wait states:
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
//   condition fails        1S            (any instruction)
//
// - m is 1 to 4 by the multiplier's (Rs) significant bytes: 1 when bits 31:8 are all zero
//   or (signed forms) all one, 2 for bits 31:16, 3 for bits 31:24, else 4 (same manual). A
//   block is charged with m = 4 and the cycle model takes back 4 - m once it knows Rs at the
//   multiply; where it cannot know it (Rs written inside the block both before the multiply
//   and before the next point where the registers are seen) m = 4 stays: the slower reading.
// - A failed condition costs 1S (same manual): the cycle model takes back the rest of the
//   charge once it knows the flags at the instruction (at the block's entry, at a peripheral
//   access, at its end, whichever no flag-setting instruction separates from it; a TST, TEQ,
//   CMP or CMN of registers it still knows it works out itself); where none does the
//   instruction stays charged as executed, the slower reading. A conditional branch that ends
//   a block is settled by where the next block begins.
// - Memory cycles: one fetch per instruction, two more when the PC is written (the pipeline
//   refill), each paying the wait states of the code's memory.
// - Every data read of the flash pays its wait states (AT91SAM7X data sheet, Embedded Flash
//   Controller: FWS is the number of wait states of a read access, for any master); RAM has
//   none. The CPU adds these per read as it happens.
// - A peripheral access (the APB, behind the AT91SAM7X's peripheral bridge) lasts two
//   master-clock cycles where an access to RAM lasts one: one more cycle than the
//   instruction's own (data sheet, Parallel Input/Output Controller, "Output Line Timings":
//   the figure shows each write of PIO_SODR, PIO_CODR or PIO_ODSR as an "APB Access" of
//   2 cycles of MCK, at whose end PIO_ODSR takes the new level; the memory controller's and
//   the peripheral bridge's chapters give no further cycles). The CPU adds it per access,
//   including each word of a block transfer.
#include "sim/cpu/arm_timing.h"

#include <bit>

namespace sim {

namespace {

constexpr uint32_t pc = 15, sp = 13;
constexpr uint32_t slowest_m = 4;
constexpr uint32_t all_registers = cpsr_bit | 0xFFFFu;

constexpr uint32_t bits(uint32_t value, int high, int low) {
    return (value >> low) & ((2u << (high - low)) - 1);
}
constexpr bool bit(uint32_t value, int n) {
    return (value >> n) & 1u;
}
constexpr uint16_t reg_bit(uint32_t r) {
    return static_cast<uint16_t>(1u << r);
}

struct Cost {
    uint32_t cycles = 1;
    uint32_t fetches = 1;
    bool store = false;
    bool writes_pc = false;
    bool writes_sp = false;
    bool bx = false;
    bool msr = false; // may change the mode, and with it which SP is in use
    const char* invalid = nullptr;
    InsnTiming timing;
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

void add_write(Cost& c, uint32_t r) {
    c.timing.writes |= reg_bit(r);
    if (r == sp) c.writes_sp = true;
}

// A single transfer's address: Rn plus an immediate (or LSL-shifted register, worked out at
// run time as unknown) offset, or Rn alone when post-indexed.
void single_transfer(Cost& c, InsnTiming::Access access, uint32_t insn, bool immediate,
                     int32_t imm) {
    const uint32_t rn = bits(insn, 19, 16);
    const bool pre = bit(insn, 24);
    const bool writeback = !pre || bit(insn, 21);
    c.timing.access = access;
    c.timing.rn = static_cast<uint8_t>(rn);
    c.timing.offset_known = immediate || !pre;
    c.timing.offset = pre ? (bit(insn, 23) ? imm : -imm) : 0;
    if (writeback) add_write(c, rn);
}

Cost load(uint32_t insn, bool immediate, int32_t imm) {
    Cost c;
    c.cycles = 3;
    const uint32_t rd = bits(insn, 15, 12);
    single_transfer(c, InsnTiming::Access::load, insn, immediate, imm);
    add_write(c, rd);
    if (rd == pc) add_pc_write(c);
    return c;
}

Cost store(uint32_t insn, bool immediate, int32_t imm) {
    Cost c;
    c.cycles = 2;
    c.store = true;
    single_transfer(c, InsnTiming::Access::store, insn, immediate, imm);
    return c;
}

// MUL, MLA (long = false) and UMULL, UMLAL, SMULL, SMLAL, charged with m = 4.
Cost multiply(uint32_t insn, bool long_form) {
    const bool accumulate = bit(insn, 21);
    Cost c;
    c.cycles = 1 + slowest_m + (long_form ? 1u : 0u) + (accumulate ? 1u : 0u);
    c.timing.multiply = true;
    c.timing.multiply_unsigned = long_form && !bit(insn, 22);
    c.timing.rs = static_cast<uint8_t>(bits(insn, 11, 8));
    c.timing.sets_flags = bit(insn, 20);
    add_write(c, bits(insn, 19, 16));
    if (long_form) add_write(c, bits(insn, 15, 12));
    return c;
}

// Encodings with bits 27:25 = 000: data processing with a register operand, multiplies,
// halfword and signed transfers, SWP, MRS/MSR, BX, and the ARMv5 extensions of that space.
Cost decode_000(uint32_t insn) {
    const uint32_t rd = bits(insn, 15, 12);
    if (bits(insn, 7, 4) == 0b1001) {
        if (bits(insn, 27, 23) == 0b00000) { // MUL, MLA
            if (bit(insn, 22)) return invalid("UMAAL (ARMv6)");
            return multiply(insn, false);
        }
        if (bits(insn, 27, 23) == 0b00001) return multiply(insn, true);
        if (bits(insn, 27, 23) == 0b00010 && bits(insn, 21, 20) == 0) { // SWP, SWPB
            Cost c;
            c.cycles = 4;
            c.store = true;
            c.timing.access = InsnTiming::Access::swap;
            c.timing.rn = static_cast<uint8_t>(bits(insn, 19, 16));
            c.timing.offset_known = true;
            add_write(c, rd);
            return c;
        }
        return invalid("LDREX/STREX (ARMv6)");
    }
    if (bit(insn, 7) && bit(insn, 4)) { // halfword and signed byte transfers
        const uint32_t sh = bits(insn, 6, 5);
        const bool immediate = bit(insn, 22);
        const auto imm = static_cast<int32_t>((bits(insn, 11, 8) << 4) | bits(insn, 3, 0));
        if (!bit(insn, 20)) {
            if (sh == 0b01) return store(insn, immediate, imm);
            return invalid("LDRD/STRD (ARMv5TE)");
        }
        return load(insn, immediate, imm);
    }
    const uint32_t opcode = bits(insn, 24, 21);
    const bool compare_only = opcode >= 0b1000 && opcode <= 0b1011;
    if (compare_only && !bit(insn, 20)) { // the miscellaneous space
        if ((insn & 0x0FFFFFF0) == 0x012FFF10) {
            Cost c;
            c.cycles = 3;
            c.fetches = 3;
            c.writes_pc = true;
            c.bx = true;
            return c;
        }
        if ((insn & 0x0FFFFFF0) == 0x012FFF30) return invalid("BLX (ARMv5)");
        if ((insn & 0x0FFF0FF0) == 0x016F0F10) return invalid("CLZ (ARMv5)");
        if ((insn & 0x0FF000F0) == 0x01200070) return invalid("BKPT (ARMv5)");
        if (bits(insn, 7, 4) == 0b0000 && (insn & 0x0FBF0FFF) == 0x010F0000) { // MRS
            Cost c;
            add_write(c, rd);
            return c;
        }
        if (bits(insn, 7, 4) == 0b0000 && (insn & 0x0FB0FFF0) == 0x0120F000) { // MSR
            Cost c;
            c.msr = true;
            c.timing.sets_flags = true;
            return c;
        }
        if (bits(insn, 7, 4) == 0b0101) return invalid("QADD/QSUB (ARMv5TE)");
        if (bit(insn, 7) && !bit(insn, 4)) return invalid("signed halfword multiply (ARMv5TE)");
        return invalid("undefined encoding");
    }
    Cost c;
    if (bit(insn, 4)) ++c.cycles; // shift by a register: one internal cycle
    c.timing.sets_flags = bit(insn, 20);
    if (!compare_only) {
        add_write(c, rd);
        if (rd == pc) add_pc_write(c);
    } else if (bits(insn, 11, 4) == 0) { // against a register, unshifted
        c.timing.compare = static_cast<uint8_t>(opcode);
        c.timing.rn = static_cast<uint8_t>(bits(insn, 19, 16));
        c.timing.rm = static_cast<uint8_t>(bits(insn, 3, 0));
    }
    return c;
}

// LDM, STM: the access runs over the n words below or above Rn.
Cost block_transfer(uint32_t insn) {
    const uint32_t list = bits(insn, 15, 0);
    const uint32_t n = static_cast<uint32_t>(std::popcount(list));
    const uint32_t rn = bits(insn, 19, 16);
    Cost c;
    c.timing.rn = static_cast<uint8_t>(rn);
    c.timing.words = static_cast<uint8_t>(n);
    if (bit(insn, 21)) add_write(c, rn);
    if (bit(insn, 20)) { // LDM: nS + 1N + 1I
        c.cycles = n + 2;
        c.timing.access = InsnTiming::Access::load_multiple;
        c.timing.writes |= static_cast<uint16_t>(list);
        if (bit(list, sp)) c.writes_sp = true;
        if (bit(list, pc)) add_pc_write(c);
        c.timing.sets_flags = bit(insn, 22) && bit(list, pc); // LDM ^ with PC: CPSR = SPSR
        return c;
    }
    c.cycles = n + 1; // STM: (n-1)S + 2N
    c.store = true;
    c.timing.access = InsnTiming::Access::store_multiple;
    return c;
}

Cost decode(uint32_t insn) {
    if (bits(insn, 31, 28) == 0xF) {
        if (bits(insn, 27, 25) == 0b101) return invalid("BLX (ARMv5)");
        return invalid("unconditional-space instruction (ARMv5)");
    }
    const uint32_t rd = bits(insn, 15, 12);
    switch (bits(insn, 27, 25)) {
    case 0b000:
        return decode_000(insn);
    case 0b001: {
        const uint32_t opcode = bits(insn, 24, 21);
        const bool compare_only = opcode >= 0b1000 && opcode <= 0b1011;
        if (compare_only && !bit(insn, 20)) {
            if (bit(insn, 21)) { // MSR with an immediate
                Cost c;
                c.msr = true;
                c.timing.sets_flags = true;
                return c;
            }
            return invalid("MOVW/MOVT (ARMv6T2)");
        }
        Cost c;
        c.timing.sets_flags = bit(insn, 20);
        if (!compare_only) {
            add_write(c, rd);
            if (rd == pc) add_pc_write(c);
        } else { // against an immediate: 8 bits rotated right by twice the rotation field
            const uint32_t rotation = 2 * bits(insn, 11, 8);
            c.timing.compare = static_cast<uint8_t>(opcode);
            c.timing.rn = static_cast<uint8_t>(bits(insn, 19, 16));
            c.timing.immediate = std::rotr(bits(insn, 7, 0), static_cast<int>(rotation));
            c.timing.immediate_rotated = rotation != 0;
        }
        return c;
    }
    case 0b011:
        if (bit(insn, 4)) return invalid("undefined instruction");
        // A register offset: known at run time only when not shifted.
        return bit(insn, 20) ? load(insn, false, 0) : store(insn, false, 0);
    case 0b010: {
        const auto imm = static_cast<int32_t>(bits(insn, 11, 0));
        return bit(insn, 20) ? load(insn, true, imm) : store(insn, true, imm);
    }
    case 0b100:
        return block_transfer(insn);
    case 0b101: { // B, BL: 2S + 1N
        Cost c;
        c.cycles = 3;
        c.fetches = 3;
        c.writes_pc = true;
        if (bit(insn, 24)) add_write(c, 14);
        return c;
    }
    case 0b110:
        return invalid("coprocessor transfer (no coprocessor on this chip)");
    default: // 0b111
        if (bit(insn, 24)) {
            Cost c;
            c.cycles = 3;
            c.fetches = 3; // SWI: 2S + 1N
            c.timing.sets_flags = true;
            return c;
        }
        return invalid("coprocessor instruction (no coprocessor on this chip)");
    }
}

} // namespace

BlockCost block_cost(std::span<const uint32_t> instructions) {
    BlockCost block;
    block.insns.reserve(instructions.size());
    for (size_t i = 0; i < instructions.size(); ++i) {
        const uint32_t insn = instructions[i];
        Cost c = decode(insn);
        if (c.invalid != nullptr) {
            block.invalid_offset = static_cast<uint32_t>(4 * i);
            block.invalid_what = c.invalid;
            block.insns.clear();
            return block;
        }
        const bool last = i + 1 == instructions.size();
        const uint32_t cond = bits(insn, 31, 28);
        InsnTiming& t = c.timing;
        t.cycles_before = block.cycles;
        t.fetches_before = block.fetches;
        t.cond = static_cast<uint8_t>(cond);
        // A failed condition spends the fetch alone. The last instruction's is settled by
        // where the next block starts.
        if (cond != 0xE && !last) t.fail_saving = static_cast<uint8_t>(c.cycles - 1);
        if (t.fail_saving != 0 || t.multiply) block.adjustable = true;
        // A mode change (an MSR of the CPSR's control field, an exception return, SWI) also
        // brings in the mode's banked registers, which no register field names.
        const bool msr_of_mode = c.msr && !bit(insn, 22) && bit(insn, 16);
        const bool mode_change =
            msr_of_mode || (t.sets_flags && (c.writes_pc || bits(insn, 27, 24) == 0xF));
        t.changes_from =
            mode_change ? all_registers : t.writes | (t.sets_flags || c.bx ? cpsr_bit : 0u);
        block.cycles += c.cycles;
        block.fetches += c.fetches;
        block.has_store |= c.store;
        block.has_load |= reads_memory(t.access);
        // The stack check reads SP after the block: an SP written before a mode change is
        // another mode's, not the one then in use.
        if (c.writes_sp) block.writes_sp = true;
        if (c.msr) block.writes_sp = false;
        block.has_msr |= c.msr;
        if (last) {
            block.ends_in_bx = c.bx;
            if (c.writes_pc && cond != 0xE) {
                block.untaken_cycles = c.cycles - 1;
                block.untaken_fetches = c.fetches - 1;
            }
        }
        t.transfers = t.access == InsnTiming::Access::none   ? 0
                      : t.access == InsnTiming::Access::swap ? 2
                      : t.access == InsnTiming::Access::load_multiple ||
                              t.access == InsnTiming::Access::store_multiple
                          ? t.words
                          : 1;
        block.insns.push_back(t);
    }
    uint32_t later = 0;
    uint16_t run = 0, run_writes = 0;
    auto next_read = static_cast<uint16_t>(block.insns.size()), next_write = next_read;
    for (auto t = block.insns.rbegin(); t != block.insns.rend(); ++t) {
        const auto index = static_cast<uint16_t>(block.insns.rend() - t - 1);
        if (reads_memory(t->access)) next_read = index;
        if (writes_memory(t->access)) next_write = index;
        t->next_read = next_read;
        t->next_write = next_write;
        later |= t->changes_from;
        t->changes_from = later;
        if (t->cond == 0xE && !t->multiply && !t->sets_flags) {
            ++run;
            run_writes |= t->writes;
        } else {
            run = run_writes = 0;
        }
        t->plain_run = run;
        t->run_writes = run_writes;
    }
    if (!block.insns.empty()) block.may_change = block.insns.front().changes_from;
    return block;
}

uint32_t multiplier_cycles(uint32_t multiplier, bool is_unsigned) {
    for (uint32_t m = 1; m < 4; ++m) {
        const uint32_t top = multiplier >> (8 * m);
        const uint32_t ones = 0xFFFFFFFFu >> (8 * m);
        if (top == 0 || (!is_unsigned && top == ones)) return m;
    }
    return 4;
}

} // namespace sim
