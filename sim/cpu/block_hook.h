// The block hook's work: each block the engine enters is charged to the count (block_timeline.h)
// from its cost (block_costs.h), the block before it settled (its corrections, the stack, the
// instruction set) and shown to the poll detector, which may jump time to the next event; the
// events due run before it, and the engine stops at the slice's end or for the run loop. It owns
// what it keeps between blocks: the costs, the processor's mode and instruction set as the
// checks need them, the poll detector and the counts; and it holds the state that every hook
// shares, which it reaches on every block: the count and the block's time line, the stop
// state, the slice and the flash latch, lent to the other parts (so that the hot path reaches
// them at fixed places, not through references).
#pragma once

#include "sim/board/board.h"
#include "sim/cpu/block_costs.h"
#include "sim/cpu/block_timeline.h"
#include "sim/cpu/board_sync.h"
#include "sim/cpu/cpu_types.h"
#include "sim/cpu/debug_session.h"
#include "sim/cpu/engine.h"
#include "sim/cpu/fault_reports.h"
#include "sim/cpu/flash_latch.h"
#include "sim/cpu/memory_map.h"
#include "sim/cpu/poll_detector.h"
#include "sim/cpu/slice.h"
#include "sim/cpu/stop_state.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>

namespace sim {

class BlockHook {
  public:
    // The board and the CPU's parts, which outlive the hook (sync and faults, made on the
    // state it lends, are asked only once the engine runs); stack_limit: the lowest address of
    // the User stack (none: not checked).
    BlockHook(Board& board, Engine& engine, BoardSync& sync, FaultReports& faults,
              std::optional<uint32_t> stack_limit)
        : board_(board), engine_(engine), sync_(sync), faults_(faults), time_(engine),
          latch_(engine, board.mc().flash()), stack_limit_(stack_limit) {}
    BlockHook(const BlockHook&) = delete;
    BlockHook& operator=(const BlockHook&) = delete;

    // The engine enters the block of `size` bytes at `address`. Inline: the engine's callback
    // calls it for every block, and its rare paths (first sight of a block, faults, polls, the
    // debugger) are functions of their own, so that the common path stays short.
    void on_block(uint32_t address, uint32_t size);

    // From now on the debugger's session has its part of every block.
    void attach(DebugSession& session) { debug_ = &session; }
    BlockTimeline& time() { return time_; }
    const BlockTimeline& time() const { return time_; }
    StopState& stop() { return stop_; }
    Slice& slice() { return slice_; }
    FlashLatch& latch() { return latch_; }
    PollDetector& poll() { return poll_; }
    RunCounts& counts() { return counts_; }
    const RunCounts& counts() const { return counts_; }
    bool checks_stack() const { return stack_limit_.has_value(); }
    // A debugger wrote the CPSR: the mode the stack check goes by.
    void cpsr_written(uint32_t cpsr) {
        user_mode_ = (cpsr & cpsr_mode_mask) == static_cast<uint32_t>(Mode::user);
    }
    // The processor's reset: Supervisor mode, ARM state, no block to settle, no poll.
    void reset_processor();
    // Code in [address, address + size) may have changed: the engine's translations and the
    // costs made of it go.
    void forget_code(uint32_t address, size_t size);

  private:
    // Inlined into on_block whatever the compiler would choose: a call of it for every block
    // cost about 11 host instructions of its own (1.6 % of a 60 s run at receiver pace).
    [[gnu::always_inline]] void settle(uint32_t address);
    [[gnu::noinline]] void settle_reads(uint32_t address);
    void skip_poll(Cycles next);
    [[gnu::cold, gnu::noinline]] void resume_skip(uint32_t address);
    void poll_registers(uint32_t which, PollDetector::Registers& into);
    // The poll detector's way to the registers: poll_registers.
    auto register_reader() {
        return [this](uint32_t which, PollDetector::Registers& into) {
            poll_registers(which, into);
        };
    }
    [[gnu::noinline]] void look_up_block(uint32_t address, uint32_t size);
    void enter_block(uint32_t address, const CachedBlock& block, bool in_flash);
    bool holds_block() const { return debug_ && debug_->holds_block(); }
    [[gnu::cold, gnu::noinline]] bool debug_block(uint32_t address, uint32_t size);
    [[gnu::cold, gnu::noinline]] void stop_before_block(uint32_t address);
    [[gnu::cold, gnu::noinline]] void thumb_block(uint32_t address, uint32_t size, bool in_flash);
    bool in_rom_code(uint32_t address) const {
        namespace mm = memory_map;
        return address - mm::rom_base < mm::rom_size ||
               (engine_.rom_at_zero() && address < mm::rom_size);
    }

    Board& board_;
    Engine& engine_;
    BoardSync& sync_;
    FaultReports& faults_;
    DebugSession* debug_ = nullptr; // while a debugger is attached

    BlockTimeline time_;
    StopState stop_;
    Slice slice_;
    FlashLatch latch_;

    BlockCosts costs_;
    // The entry of the block entered last (nullptr after a block outside the table).
    CachedBlock* last_block_ = nullptr;
    PollDetector poll_;
    RunCounts counts_;
    std::optional<uint32_t> stack_limit_; // Stack_Mem
    bool user_mode_ = false;              // as of the last MSR; reset leaves Supervisor mode
    // Thumb code runs only as a routine the boot ROM calls (a programmer's upload): entered by
    // the ROM's BX, costed a cycle an instruction and the refill of the pipeline at its end
    // (the cycle model's rules are for ARM code). A BX of the firmware into Thumb is a fault.
    bool thumb_ = false;
    std::unordered_map<uint32_t, CachedBlock> thumb_costs_;
};

inline void BlockHook::on_block(uint32_t address, uint32_t size) {
    namespace mm = memory_map;
    latch_.put_back();
    if (debug_)
        time_.registers_changed(); // it stops and resumes inside blocks
    else
        time_.block_ran();
    if (debug_ && debug_->checks() && debug_block(address, size)) return;
    if (!stop_.stopped()) {
        if (!time_.settled())
            settle(address);
        else if (poll_.was_cut()) // the first block of a run
            resume_skip(address);
    }
    if (!stop_.stopped() && stop_.reaches(address)) stop_.stop({Stop::Why::reached, address});
    if (stop_.stopped() ||
        (time_.cycles >= slice_.deadline(board_.scheduler()) && !sync_.run_due_events())) {
        engine_.stop();
        return;
    }
    // Most blocks go on to the block they went on to the time before: its entry, and what its
    // address passed then.
    CachedBlock* const before = last_block_;
    CachedBlock* const known = before && before->next_address == address ? before->next : nullptr;
    if (thumb_ || !known || known->size != size) return look_up_block(address, size);
    stop_.resume_from.reset(); // the block runs now
    if (known->cost.invalid_what != nullptr)
        return faults_.invalid_instruction(address, known->cost);
    last_block_ = known;
    enter_block(address, *known, before->next_in_flash);
}

inline void BlockHook::enter_block(uint32_t address, const CachedBlock& block, bool in_flash) {
    // While watching, the start of a block that may make an access, to put it back on a hit.
    if (debug_ && debug_->watching())
        debug_->block_entered(address, block.size, block.cost, counts_);
    time_.enter(address, block, in_flash ? board_.flash_wait_states() : 0);
    ++counts_.blocks;
    poll_.begin_block();
}

// The block before `address` has run: undo what a branch that fell through did not cost,
// check the stack and the instruction set, and look for a poll.
inline void BlockHook::settle(uint32_t address) {
    time_.settle(address);
    const BlockCost& cost = time_.block()->cost;
    // Only MSR changes the mode here: exceptions end the run rather than enter their modes.
    // User mode's MSR writes the flags alone, so the mode stays.
    if (cost.has_msr && !user_mode_) cpsr_written(engine_.reg(UC_ARM_REG_CPSR));
    if (cost.writes_sp && stack_limit_ && user_mode_) {
        const uint32_t sp = engine_.reg(UC_ARM_REG_SP);
        if (sp < *stack_limit_) return faults_.stack_overflow(sp, *stack_limit_);
    }
    if (cost.ends_in_bx) {
        const bool was_thumb = thumb_;
        thumb_ = (engine_.reg(UC_ARM_REG_CPSR) & cpsr_thumb) != 0;
        if (thumb_ && !was_thumb && !in_rom_code(time_.address()))
            return faults_.thumb_entered(address);
    }
    if (!poll_.block_read()) { // most blocks: no peripheral read, no poll
        poll_.forget();
        return;
    }
    settle_reads(address);
}

} // namespace sim
