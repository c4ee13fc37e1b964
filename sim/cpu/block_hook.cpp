// The block hook's rare paths: Thumb blocks, polls and their skips, the debugger's part, and
// what the processor's reset and new code make it forget.
#include "sim/cpu/block_hook.h"

#include <algorithm>
#include <array>
#include <bit>
#include <utility>

namespace sim {

// A block not seen after the block before it: its entry looked up, its address checked, and the
// block before told where it went.
void BlockHook::look_up_block(uint32_t address, uint32_t size) {
    namespace mm = memory_map;
    CachedBlock* const before = std::exchange(last_block_, nullptr);
    const bool in_flash = mm::in_flash(address);
    if (!in_flash && !mm::in_ram(address)) return faults_.outside_memories(address);
    if (thumb_) return thumb_block(address, size, in_flash);
    // ARM code is whole words: the engine takes an odd PC (set by a debugger) for Thumb code
    // and runs a block of halfwords there, which the ARM7TDMI in ARM state would never fetch.
    if (address % 4 != 0 || size % 4 != 0) return faults_.unaligned_block(address);
    stop_.resume_from.reset(); // the block runs now
    CachedBlock& block = costs_.at(address, size, engine_);
    if (block.cost.invalid_what != nullptr) return faults_.invalid_instruction(address, block.cost);
    if (before) {
        before->next_address = address;
        before->next = &block;
        before->next_in_flash = in_flash;
    }
    last_block_ = &block;
    enter_block(address, block, in_flash);
}

// Thumb blocks have no entry of the table: the block after one is looked up.
void BlockHook::thumb_block(uint32_t address, uint32_t size, bool in_flash) {
    stop_.resume_from.reset();
    CachedBlock& block = thumb_costs_[address];
    if (block.size != size) {
        const uint32_t instructions = size / 2;
        block.size = size;
        block.cost = BlockCost{};
        block.cost.cycles = instructions + 2;
        block.cost.fetches = instructions;
        block.cost.has_load = block.cost.has_store = true;
        block.cost.ends_in_bx = true; // each block's end looks at the state again
    }
    time_.enter(address, block, in_flash ? board_.flash_wait_states() : 0);
    ++counts_.blocks;
    poll_.begin_block();
}

// The debugger stops the run before the block at `address`: the block before it is settled
// first, as before a run's own stops, so that the board's time at the stop is the same.
void BlockHook::stop_before_block(uint32_t address) {
    if (!time_.settled()) settle(address);
    stop_.stop(Stop::Why::debugger);
}

// A block that read peripherals: a poll, once seen often enough, skips time to the next
// event, or ends the run when none will come.
void BlockHook::settle_reads(uint32_t address) {
    const BlockCost& cost = time_.block()->cost;
    if (!poll_.is_poll(time_.address(), address, cost.has_store,
                       PollDetector::entries(cost.may_change), engine_.register_writes(),
                       register_reader()))
        return;
    if (auto next = board_.scheduler().next_due()) {
        if (poll_.skip) skip_poll(*next);
        poll_.forget();
    } else {
        stop_.stop({Stop::Why::waits_for_ever, address, poll_.polled()});
    }
}

// A poll's time jumps to the next event, but no further than the run's end: the rest of the
// jump is the next run's (resume_skip), so that where a run ends does not move the event
// within the poll's iterations. Not while the debugger holds a block the board has not caught
// up with: that block runs first.
void BlockHook::skip_poll(Cycles next) {
    time_.cycles = std::max(time_.cycles, std::min(next, slice_.limit));
    if (next > slice_.limit && !holds_block())
        poll_.cut_short(board_.scheduler().events_run(), register_reader());
}

// A run begins at a poll whose skip the last run's end cut short: the skip goes on before the
// poll's next iteration is entered.
void BlockHook::resume_skip(uint32_t address) {
    if (!poll_.resumes(address, board_.scheduler().events_run(), register_reader()) ||
        holds_block())
        return;
    if (auto next = board_.scheduler().next_due()) skip_poll(*next);
}

// The registers of `which` (bit k: entry k of the poll's registers) into `into`, in one call.
void BlockHook::poll_registers(uint32_t which, PollDetector::Registers& into) {
    static constexpr std::array<int, 16> all_ids = {
        UC_ARM_REG_R0,  UC_ARM_REG_R1, UC_ARM_REG_R2,  UC_ARM_REG_R3,
        UC_ARM_REG_R4,  UC_ARM_REG_R5, UC_ARM_REG_R6,  UC_ARM_REG_R7,
        UC_ARM_REG_R8,  UC_ARM_REG_R9, UC_ARM_REG_R10, UC_ARM_REG_R11,
        UC_ARM_REG_R12, UC_ARM_REG_SP, UC_ARM_REG_LR,  UC_ARM_REG_CPSR};
    if (which == PollDetector::every_register) return engine_.read_registers(all_ids, into);
    // A poll's block writes a few registers: a walk over the set bits alone.
    std::array<int, 16> ids;
    std::array<uint32_t, 16> values;
    std::array<uint8_t, 16> entries;
    size_t n = 0;
    for (uint32_t rest = which; rest != 0; rest &= rest - 1, ++n) {
        entries[n] = static_cast<uint8_t>(std::countr_zero(rest));
        ids[n] = all_ids[entries[n]];
    }
    engine_.read_registers(std::span(ids.data(), n), values);
    for (size_t i = 0; i < n; ++i)
        into[entries[i]] = values[i];
}

// The debugger's part of the block hook: true when the block is dealt with there.
bool BlockHook::debug_block(uint32_t address, uint32_t size) {
    const bool untouched = !board_.halt_reason() && !poll_.block_read();
    switch (debug_->at_block(address, size, counts_, untouched)) {
    case DebugSession::AtBlock::done:
        return true;
    case DebugSession::AtBlock::stop_before:
        stop_before_block(address);
        return false;
    case DebugSession::AtBlock::go_on:
        break;
    }
    return false;
}

void BlockHook::reset_processor() {
    user_mode_ = false;
    thumb_ = false;
    time_.forget_block();
    poll_.reset();
}

// The engine keeps translations of code and the cycle model its costs: both go when the
// debugger or a monitor's upload writes memory that may hold code.
void BlockHook::forget_code(uint32_t address, size_t size) {
    engine_.forget_translations(address, size);
    costs_.forget(address);
    thumb_costs_.clear();
}

} // namespace sim
