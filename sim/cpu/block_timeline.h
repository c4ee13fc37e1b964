// The CPU's count of master-clock cycles and the time line of the block running: the count runs
// ahead of the board within a slice (a block is charged whole as the engine enters it), and the
// time line places each peripheral access at its own instruction's cycle, taking back what the
// flags and registers tell was charged for the slow case (failed conditions, small multipliers).
#pragma once

#include "sim/core/scheduler.h"
#include "sim/cpu/block_costs.h"
#include "sim/cpu/engine.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace sim {

class BlockTimeline {
  public:
    // Master-clock cycles of the peripheral bus for one access, on top of the instruction's own:
    // an APB access lasts two cycles, one more than an access to RAM (sim/cpu/arm_timing.cpp).
    static constexpr uint32_t peripheral_bus_cycles = 1;

    // `registers`: the engine whose registers the running block's corrections read.
    explicit BlockTimeline(const Engine& registers) : engine_(registers) {}

    // The CPU's count: master-clock cycles so far, the running block charged whole.
    Cycles cycles = 0;

    // The block the engine entered last: running while its peripheral accesses happen (the PC
    // their faults name), just run when the next block settles it.
    uint32_t address() const { return address_; }
    const CachedBlock* block() const { return block_; }
    bool settled() const { return settled_; }

    // The engine enters `block` at `address`, its fetches paying `wait` wait states: charge it
    // whole. Inline, as most blocks have nothing to correct.
    void enter(uint32_t address, const CachedBlock& block, unsigned wait) {
        start_ = cycles;
        cycles += block.cost.cycles + wait * block.cost.fetches;
        untaken_ = block.cost.untaken_cycles + wait * block.cost.untaken_fetches;
        block_ = &block;
        address_ = address;
        settled_ = false;
        wait_ = wait;
        extra_ = 0;
        cursor_ = 0;
        cursor_accesses_ = 0;
        saved_before_cursor_ = 0;
        count_ = block.cost.insns.size();
        decided_ = count_;
        // What the registers held before the block still say: those it never writes.
        held_in_block_ &= ~block.cost.may_change;
        held_now_ = held_in_block_;
        if (block.cost.adjustable) enter_adjustable();
    }
    // The block has run and the engine goes on at `next`: what the flags and registers at its
    // end take back, and the fall-through of its last branch if it fell through.
    void settle(uint32_t next) {
        settled_ = true;
        if (decided_ < count_) decide_backward(count_, 0);
        if (untaken_ != 0 && next == address_ + block_->size) cycles -= untaken_;
    }
    // Where the count stands before a block is entered (the block before it settled): a block
    // that the debugger puts back to its start is entered again from here.
    struct Mark {
        Cycles cycles;
        const CachedBlock* block;
        uint32_t address, untaken;
    };
    Mark mark() const { return {cycles, block_, address_, untaken_}; }
    void rewind(const Mark& m) {
        cycles = m.cycles;
        block_ = m.block;
        address_ = m.address;
        untaken_ = m.untaken;
        settled_ = true;
        registers_changed();
    }
    // Nothing is left to settle: the processor was reset.
    void forget_block() {
        settled_ = true;
        block_ = nullptr;
    }

    // The engine may have changed any register since the last look: before each start of the
    // engine (the host may have written registers), and at every block while a debugger stops
    // and resumes inside blocks.
    void registers_changed() { held_now_ = held_in_block_ = 0; }
    // Every block hook: the block before has run to its end. The registers held stay held into
    // the next block but for those it may write (enter).
    void block_ran() { held_now_ = held_in_block_; }
    // Extra cycles inside the block: the wait states of a flash data read.
    void add_extra(unsigned n) {
        cycles += n;
        extra_ += n;
    }
    // The cycle at which the running block's peripheral access at `address` reaches the bus;
    // its bus cycles are charged. Inline for the common case, where the access is the next
    // transfer of its instruction, or the next instruction that reads or writes as it does,
    // unconditional or with its condition met.
    Cycles access_time(uint32_t address, bool write) {
        held_now_ = held_in_block_; // the engine has run on since the last look
        const std::vector<InsnTiming>& insns = block_->cost.insns;
        const size_t n = count_;
        if (cursor_accesses_ > 0 && cursor_ < n && cursor_accesses_ < insns[cursor_].transfers)
            return placed(cursor_);
        const size_t from = cursor_accesses_ > 0 ? cursor_ + 1 : cursor_;
        const size_t first =
            from < n ? (write ? insns[from].next_write : insns[from].next_read) : n;
        if (first < n && makes(first, address)) return placed(first);
        return search_from(first, address, write);
    }
    // The instruction of the access in progress (the block's address when none was found).
    uint32_t access_pc() const { return access_pc_; }
    // Where the running block's time line stands at the instruction at `pc` (inside the
    // block): its start, as far as the flags and registers have told what the instructions
    // before it cost; the count itself for a `pc` past the block.
    Cycles at_instruction(uint32_t pc) const;

  private:
    // A register's value now (inside the block, at or after instruction cursor_), read from
    // the engine at most once while it stands still.
    uint32_t current(uint32_t r) {
        const uint32_t bit = 1u << r;
        if (!(held_now_ & bit)) {
            held_[r] = engine_.reg_number(r);
            held_now_ |= bit;
            if (!(block_->cost.insns[cursor_].changes_from & bit)) held_in_block_ |= bit;
        }
        return held_[r];
    }
    [[gnu::noinline]] void enter_adjustable();
    void decide_forward(size_t from, uint16_t written);
    [[gnu::noinline]] void decide_backward(size_t to, uint16_t written);
    // Whether the block's instruction `j`, which reads or writes memory as the access does,
    // makes the access at `address`: its address (as far as the registers now tell it) is this
    // one, and its condition passes.
    bool makes(size_t j, uint32_t address) {
        const InsnTiming& t = block_->cost.insns[j];
        const uint32_t base =
            t.rn == 15 ? address_ + 4 * static_cast<uint32_t>(j) + 8 : current(t.rn);
        if (t.access == InsnTiming::Access::load_multiple ||
            t.access == InsnTiming::Access::store_multiple) {
            if (address + 4u * t.words < base || address > base + 4u * t.words) return false;
        } else if (t.offset_known && base + static_cast<uint32_t>(t.offset) != address) {
            return false;
        }
        return t.cond == 0xE || condition_passes(t.cond, current(cpsr_index));
    }
    // The access is instruction `i`'s (found), its next transfer: its cycle.
    Cycles placed(size_t i) {
        if (i != cursor_ || cursor_accesses_ == 0) move_cursor(i);
        const InsnTiming& t = block_->cost.insns[i];
        const Cycles when = start_ + t.cycles_before + wait_ * (t.fetches_before + 1) + 1 +
                            cursor_accesses_ + extra_ - saved_before_cursor_;
        ++cursor_accesses_;
        access_pc_ = address_ + 4 * static_cast<uint32_t>(i);
        return charged(when);
    }
    Cycles charged(Cycles when) {
        cycles += peripheral_bus_cycles;
        extra_ += peripheral_bus_cycles;
        return std::min(when, cycles);
    }
    void move_cursor(size_t i) {
        if (block_->cost.adjustable) decide_up_to(i);
        cursor_ = i;
        cursor_accesses_ = 0;
    }
    [[gnu::noinline]] void decide_up_to(size_t i);
    // The instruction of the access after candidate `first` did not make it.
    [[gnu::noinline]] Cycles search_from(size_t first, uint32_t address, bool write);
    Cycles instruction_start(size_t i) const;

    static constexpr uint32_t cpsr_index = static_cast<uint32_t>(Reg::cpsr);

    const Engine& engine_;
    const CachedBlock* block_ = nullptr; // set whenever settled_ is false
    uint32_t address_ = 0;
    uint32_t untaken_ = 0; // cycles charged for the fall-through case of its last branch
    bool settled_ = true;

    size_t count_ = 0;               // its instructions decoded (none for Thumb code)
    Cycles start_ = 0;               // cycles at its first instruction
    unsigned wait_ = 0;              // wait states of its fetches
    Cycles extra_ = 0;               // bus cycles and flash read wait states so far
    size_t decided_ = 0;             // its instructions before this one are costed for good
    size_t cursor_ = 0;              // the instruction of the last peripheral access
    unsigned cursor_accesses_ = 0;   // accesses of that instruction so far
    Cycles saved_before_cursor_ = 0; // cycles taken back from the instructions before it
    std::vector<uint8_t> saved_;     // per instruction, cycles taken back
    uint32_t access_pc_ = 0;
    // The registers (bit n: rn, bit 16: the CPSR) as the engine holds them, each read from it
    // at most once while the engine stands still, and kept from one peripheral access to the
    // next of the block when no instruction from the last access's on may change it, and on
    // into the next block when that one may not change it either: most accesses then ask the
    // engine for nothing (a loop's port base is read once for all its iterations).
    std::array<uint32_t, 17> held_{};
    uint32_t held_now_ = 0;      // the values in held_ that are the engine's now
    uint32_t held_in_block_ = 0; // those that stay the engine's to the end of the block
};

} // namespace sim
