// The cycle model: each block's ARM7TDMI cycles charged as the engine enters it (the run-time
// corrections are in run_time_costs.cpp), settled once it has run, and the poll skip that
// jumps time to the next event.
#include "sim/cpu/cpu_impl.h"

#include <cstring>

namespace sim {

void Cpu::Impl::add_block_hook() {
    uc_hook h;
    check(uc_hook_add(
              uc.get(), &h, UC_HOOK_BLOCK,
              reinterpret_cast<void*>(+[](uc_engine*, uint64_t address, uint32_t size, void* user) {
                  static_cast<Impl*>(user)->on_block(static_cast<uint32_t>(address), size);
              }),
              this, 1, 0),
          "block hook");
}

const Cpu::Impl::CachedBlock& Cpu::Impl::cached(uint32_t address, uint32_t size) {
    CachedBlock& entry = mm::in_ram(address) ? ram_blocks[(address - mm::ram_base) / 4]
                                             : flash_blocks[(address % mm::flash_size) / 4];
    if (entry.size != size) compute_cost(entry, address, size);
    return entry;
}

// A block seen for the first time (or with another size): its costs from its instructions.
// The block hook has refused blocks that are not whole words in flash or RAM.
void Cpu::Impl::compute_cost(CachedBlock& entry, uint32_t address, uint32_t size) {
    std::vector<uint32_t> words(size / 4);
    const uint8_t* code = host_pointer(address, size);
    if (code != nullptr && !words.empty()) std::memcpy(words.data(), code, words.size() * 4);
    entry.cost = block_cost(words);
    entry.size = size;
}

void Cpu::Impl::on_block(uint32_t address, uint32_t size) {
    held_now = held_in_block = 0;
    if (debug_checks && debug_block(address, size)) return;
    if (!stop && !settled) {
        settled = true;
        settle(address);
    }
    if (!stop && breakpoint == address && resume_from_breakpoint != address) reached = stop = true;
    if (stop || cycles >= deadline()) {
        uc_emu_stop(uc.get());
        return;
    }
    const bool in_flash = mm::in_flash(address);
    if (!in_flash && !mm::in_ram(address)) return refuse_block(address, nullptr);
    // ARM code is whole words: the engine takes an odd PC (set by a debugger) for Thumb code
    // and runs a block of halfwords there, which the ARM7TDMI in ARM state would never fetch.
    if (address % 4 != 0 || size % 4 != 0) return unaligned_block(address);
    resume_from_breakpoint.reset(); // the block runs now
    const CachedBlock& block = cached(address, size);
    if (block.cost.invalid_what != nullptr) return refuse_block(address, &block.cost);
    // While watching, the start of a block that may make an access, to put it back on a hit.
    if (watch_hook != 0 && !stepping) {
        if (block.cost.has_store || block.cost.has_load)
            note_block_start(address, size);
        else
            watch_start.valid = false;
    }
    const unsigned wait = in_flash ? board.flash_wait_states() : 0;
    const Cycles start = cycles;
    cycles += block.cost.cycles + wait * block.cost.fetches;
    prev_untaken = block.cost.untaken_cycles + wait * block.cost.untaken_fetches;
    ++blocks;
    prev = &block;
    last_block = address;
    settled = false;
    reads.clear();
    enter_block(start, wait);
}

// The debugger stops the run before the block at `address`: the block before it is settled
// first, as before a run's own stops, so that the board's time at the stop is the same.
void Cpu::Impl::stop_before_block(uint32_t address) {
    if (!settled) {
        settled = true;
        settle(address);
    }
    stop = true;
}

// The block before `address` has run: undo what a branch that fell through did not cost,
// check the stack and the instruction set, and look for a poll.
inline void Cpu::Impl::settle(uint32_t address) {
    end_block();
    if (prev_untaken != 0 && address == last_block + prev->size) cycles -= prev_untaken;
    // Only MSR changes the mode here: exceptions end the run rather than enter their modes.
    if (prev->cost.has_msr)
        user_mode = (reg(UC_ARM_REG_CPSR) & cpsr_mode_mask) == static_cast<uint32_t>(Mode::user);
    if (prev->cost.writes_sp && stack_limit && user_mode) {
        const uint32_t sp = reg(UC_ARM_REG_SP);
        if (sp < *stack_limit) return stack_overflow(sp);
    }
    if (prev->cost.ends_in_bx && (reg(UC_ARM_REG_CPSR) & cpsr_thumb)) return thumb_entered(address);
    if (reads.empty()) { // most blocks: no peripheral read, no poll
        poll_count = 0;
        return;
    }
    settle_reads(address);
}

// A block that read peripherals: a poll, once seen often enough, skips time to the next
// event, or ends the run when none will come.
void Cpu::Impl::settle_reads(uint32_t address) {
    if (!detect_poll(address)) return;
    if (auto next = board.scheduler().next_due()) {
        if (poll_skip) cycles = std::max(cycles, std::min(*next, limit_cycles));
        poll_count = 0;
    } else {
        waits = true;
        waits_pc = address;
        stop = true;
    }
}

// True on the iteration that makes a block a poll: it jumps back to itself, stores nothing,
// reads peripherals, and its reads, their values and the registers are the same as in the
// iterations before.
bool Cpu::Impl::detect_poll(uint32_t address) {
    if (address != last_block || prev->cost.has_store || reads.empty()) {
        poll_count = 0;
        return false;
    }
    std::array<uint32_t, poll_regs.size()> state{};
    std::array<void*, poll_regs.size()> pointers;
    for (size_t i = 0; i < state.size(); ++i)
        pointers[i] = &state[i];
    // The engine takes the register list as non-const; it does not write it.
    uc_reg_read_batch(uc.get(), const_cast<int*>(poll_regs.data()), pointers.data(),
                      static_cast<int>(poll_regs.size()));
    if (poll_count > 0 && address == poll_address && reads == poll_reads && state == poll_state) {
        return ++poll_count >= poll_iterations_before_skip;
    }
    poll_address = address;
    poll_reads = reads;
    poll_state = state;
    poll_count = 1;
    return false;
}

} // namespace sim
