// The cycle model's hooks. The block hook: each block the engine enters is charged to the count
// (block_timeline.h) from its cost (block_costs.h), the block before it settled (its corrections,
// the stack, the instruction set) and shown to the poll detector, which may jump time to the next
// event; the events due run before it. The flash read hook: each data read of the flash pays its
// wait states.
#include "sim/cpu/cpu_impl.h"

#include <utility>

namespace sim {

void Cpu::Impl::add_block_hook() {
    engine.add_hook(
        UC_HOOK_BLOCK,
        reinterpret_cast<void*>(+[](uc_engine*, uint64_t address, uint32_t size, void* user) {
            static_cast<Impl*>(user)->on_block(static_cast<uint32_t>(address), size);
        }),
        this, 1, 0, "block hook");
}

// Data reads of the flash, either view: each pays the wait states.
void Cpu::Impl::add_flash_read_hook() {
    auto on_read = +[](uc_engine*, uc_mem_type, uint64_t, int, int64_t, void* user) {
        auto* impl = static_cast<Impl*>(user);
        if (impl->latched) impl->put_back_latched();
        impl->time.add_extra(impl->board.flash_wait_states());
    };
    engine.add_hook(UC_HOOK_MEM_READ, reinterpret_cast<void*>(on_read), this, mm::flash_base,
                    mm::flash_base + mm::flash_size - 1, "flash read hook");
    engine.add_hook(UC_HOOK_MEM_READ, reinterpret_cast<void*>(on_read), this, mm::flash_alias_base,
                    mm::flash_alias_base + mm::flash_size - 1, "flash alias read hook");
}

void Cpu::Impl::on_block(uint32_t address, uint32_t size) {
    if (latched) put_back_latched();
    if (debug)
        time.registers_changed();
    else
        time.block_ran();
    if (debug && debug->checks() && debug_block(address, size)) return;
    if (!stop.stopped()) {
        if (!time.settled())
            settle(address);
        else if (poll.was_cut()) // the first block of a run
            resume_skip(address);
    }
    if (!stop.stopped() && stop.reaches(address)) stop.stop({Stop::Why::reached, address});
    if (stop.stopped() || (time.cycles >= deadline() && !run_due_events())) {
        engine.stop();
        return;
    }
    CachedBlock* const before = last_block;
    CachedBlock* const known = before && before->next_address == address ? before->next : nullptr;
    if (thumb || !known || known->size != size) return look_up_block(address, size);
    stop.resume_from.reset(); // the block runs now
    if (known->cost.invalid_what != nullptr) return refuse_block(address, &known->cost);
    last_block = known;
    enter_block(address, *known, before->next_in_flash);
}

// A block not seen after the block before it: its entry looked up, its address checked.
void Cpu::Impl::look_up_block(uint32_t address, uint32_t size) {
    CachedBlock* const before = std::exchange(last_block, nullptr);
    const bool in_flash = mm::in_flash(address);
    if (!in_flash && !mm::in_ram(address)) return refuse_block(address, nullptr);
    if (thumb) return thumb_block(address, size, in_flash);
    // ARM code is whole words: the engine takes an odd PC (set by a debugger) for Thumb code
    // and runs a block of halfwords there, which the ARM7TDMI in ARM state would never fetch.
    if (address % 4 != 0 || size % 4 != 0) return unaligned_block(address);
    stop.resume_from.reset(); // the block runs now
    CachedBlock& block = costs.at(address, size, engine);
    if (block.cost.invalid_what != nullptr) return refuse_block(address, &block.cost);
    if (before) {
        before->next_address = address;
        before->next = &block;
        before->next_in_flash = in_flash;
    }
    last_block = &block;
    enter_block(address, block, in_flash);
}

inline void Cpu::Impl::enter_block(uint32_t address, const CachedBlock& block, bool in_flash) {
    // While watching, the start of a block that may make an access, to put it back on a hit.
    if (debug && debug->watching()) debug->block_entered(address, block.size, block.cost, counts);
    time.enter(address, block, in_flash ? board.flash_wait_states() : 0);
    ++counts.blocks;
    poll.begin_block();
}

void Cpu::Impl::thumb_block(uint32_t address, uint32_t size, bool in_flash) {
    stop.resume_from.reset();
    CachedBlock& block = thumb_costs[address];
    if (block.size != size) {
        const uint32_t instructions = size / 2;
        block.size = size;
        block.cost = BlockCost{};
        block.cost.cycles = instructions + 2;
        block.cost.fetches = instructions;
        block.cost.has_load = block.cost.has_store = true;
        block.cost.ends_in_bx = true; // each block's end looks at the state again
    }
    time.enter(address, block, in_flash ? board.flash_wait_states() : 0);
    ++counts.blocks;
    poll.begin_block();
}

// The events due by now run here, before the block, as they run before a peripheral access:
// the engine stops only for what the run loop must see (the slice's end, a fault, a halt, a new
// master clock). A restart of the engine costs more than most events, and a character on the
// receive line is several of them. The block before is settled and this one not entered, as
// where the loop runs them, so a debugger's stops and steps find the same board.
bool Cpu::Impl::run_due_events() {
    if (time.cycles >= slice_end) return false;
    catch_up();
    after_access();
    return !stop.stopped();
}

// The debugger stops the run before the block at `address`: the block before it is settled
// first, as before a run's own stops, so that the board's time at the stop is the same.
void Cpu::Impl::stop_before_block(uint32_t address) {
    if (!time.settled()) settle(address);
    stop.stop(Stop::Why::debugger);
}

// The block before `address` has run: undo what a branch that fell through did not cost,
// check the stack and the instruction set, and look for a poll.
inline void Cpu::Impl::settle(uint32_t address) {
    time.settle(address);
    const BlockCost& cost = time.block()->cost;
    // Only MSR changes the mode here: exceptions end the run rather than enter their modes.
    if (cost.has_msr)
        user_mode = (reg(UC_ARM_REG_CPSR) & cpsr_mode_mask) == static_cast<uint32_t>(Mode::user);
    if (cost.writes_sp && stack_limit && user_mode) {
        const uint32_t sp = reg(UC_ARM_REG_SP);
        if (sp < *stack_limit) return stack_overflow(sp);
    }
    if (cost.ends_in_bx) {
        const bool was_thumb = thumb;
        thumb = (reg(UC_ARM_REG_CPSR) & cpsr_thumb) != 0;
        if (thumb && !was_thumb && !in_rom_code(time.address())) return thumb_entered(address);
    }
    if (!poll.block_read()) { // most blocks: no peripheral read, no poll
        poll.forget();
        return;
    }
    settle_reads(address);
}

// A block that read peripherals: a poll, once seen often enough, skips time to the next
// event, or ends the run when none will come.
void Cpu::Impl::settle_reads(uint32_t address) {
    const BlockCost& cost = time.block()->cost;
    const auto registers = [this](uint32_t which, PollDetector::Registers& into) {
        poll_registers(which, into);
    };
    if (!poll.is_poll(time.address(), address, cost.has_store,
                      PollDetector::entries(cost.may_change), engine.register_writes(), registers))
        return;
    if (auto next = board.scheduler().next_due()) {
        if (poll.skip) skip_poll(*next);
        poll.forget();
    } else {
        stop.stop({Stop::Why::waits_for_ever, address, poll.polled()});
    }
}

// A poll's time jumps to the next event, but no further than the run's end: the rest of the
// jump is the next run's (resume_skip), so that where a run ends does not move the event
// within the poll's iterations. Not while the debugger holds a block the board has not caught
// up with: that block runs first.
void Cpu::Impl::skip_poll(Cycles next) {
    time.cycles = std::max(time.cycles, std::min(next, limit_cycles));
    if (next > limit_cycles && !holds_block()) poll.cut_short(board.scheduler().events_run());
}

// A run begins at a poll whose skip the last run's end cut short: the skip goes on before the
// poll's next iteration is entered.
void Cpu::Impl::resume_skip(uint32_t address) {
    const auto registers = [this](uint32_t which, PollDetector::Registers& into) {
        poll_registers(which, into);
    };
    if (!poll.resumes(address, board.scheduler().events_run(), registers) || holds_block()) return;
    if (auto next = board.scheduler().next_due()) skip_poll(*next);
}

// The registers of `which` (bit k: entry k of the poll's registers) into `into`, in one call.
void Cpu::Impl::poll_registers(uint32_t which, PollDetector::Registers& into) {
    static constexpr std::array<int, 16> all_ids = {
        UC_ARM_REG_R0,  UC_ARM_REG_R1, UC_ARM_REG_R2,  UC_ARM_REG_R3,
        UC_ARM_REG_R4,  UC_ARM_REG_R5, UC_ARM_REG_R6,  UC_ARM_REG_R7,
        UC_ARM_REG_R8,  UC_ARM_REG_R9, UC_ARM_REG_R10, UC_ARM_REG_R11,
        UC_ARM_REG_R12, UC_ARM_REG_SP, UC_ARM_REG_LR,  UC_ARM_REG_CPSR};
    if (which == PollDetector::every_register) return engine.read_registers(all_ids, into);
    std::array<int, 16> ids;
    std::array<uint32_t, 16> values;
    size_t n = 0;
    for (uint32_t k = 0; k < all_ids.size(); ++k)
        if (which & (1u << k)) ids[n++] = all_ids[k];
    engine.read_registers(std::span(ids.data(), n), values);
    for (uint32_t k = 0, v = 0; k < all_ids.size(); ++k)
        if (which & (1u << k)) into[k] = values[v++];
}

} // namespace sim
