// The debugging session's own answers: breakpoints past the resume address, the block hook's
// question, the watch hook, steps, and the stop it noted.
#include "sim/cpu/debug_session.h"

#include "sim/cpu/memory_map.h"

namespace sim {

void DebugSession::begin(uint32_t pc) {
    if (inside_charged_ != pc) inside_charged_.reset();
    set_watching(debugger_.has_watches());
}

void DebugSession::begin_run(const std::function<bool()>& stop_requested) {
    checks_ = debugger_.has_breakpoints() || debugger_.has_watches() || inside_charged_;
    stop_requested_ = &stop_requested;
}

std::optional<uint32_t> DebugSession::breakpoint_in(uint32_t begin, uint32_t end,
                                                    std::optional<uint32_t> resume_from) const {
    if (!debugger_.has_breakpoints()) return std::nullopt;
    auto at = debugger_.first_breakpoint_in(begin, end);
    if (at && at == resume_from) at = debugger_.first_breakpoint_in(*at + 4, end);
    return at;
}

DebugSession::AtBlock DebugSession::at_block(uint32_t address, uint32_t size,
                                             const RunCounts& counts, bool board_untouched) {
    if (inside_charged_ == address) {
        // The rest of the block the debugger stopped inside: charged already, and the block
        // before it is settled when the next one begins. (A watchpoint hit in it stops at its
        // end: its start is not this one.)
        inside_charged_.reset();
        watch_start_.valid = false;
        if (stepping_)
            step_entered_ = true;
        else if (auto at = breakpoint_in(address, address + size, stop_.resume_from)) {
            inside_charged_ = address; // run the rest up to it by steps
            hit_ = *at;
            stop_.stop(Stop::Why::debugger);
            engine_.stop();
        }
        stop_.resume_from.reset();
        return AtBlock::done;
    }
    if (stepping_) {
        // A second block: the step's one instruction has run. (An access that changed the
        // clock or halted the board has stopped the engine already, as in a run.)
        if (step_ran(counts)) {
            step_crossed_ = true;
            if (!stop_.stopped()) return AtBlock::stop_before;
        }
        return AtBlock::go_on;
    }
    if (stop_.stopped()) return AtBlock::go_on;
    if (watched_ && can_roll_back(counts, board_untouched)) {
        roll_back_ = true; // the block that hit stays unsettled: it runs again by steps
        stop_.stop(Stop::Why::debugger);
    } else if (watched_) {
        return AtBlock::stop_before;
    } else if (auto at = breakpoint_in(address, address + size, stop_.resume_from)) {
        hit_ = *at;
        return AtBlock::stop_before;
    }
    return AtBlock::go_on;
}

// RAM accesses reach the debugger only while it watches some: the hook goes in and out with
// the watchpoints, and the translations go with it, for the engine looks at its memory hooks
// when it translates code.
void DebugSession::set_watching(bool on) {
    if (on == (watch_hook_ != 0)) return;
    if (on) {
        watch_hook_ = engine_.add_hook(
            UC_HOOK_MEM_READ | UC_HOOK_MEM_WRITE,
            reinterpret_cast<void*>(
                +[](uc_engine*, uc_mem_type type, uint64_t address, int size, int64_t, void* user) {
                    static_cast<DebugSession*>(user)->ram_access(static_cast<uint32_t>(address),
                                                                 static_cast<unsigned>(size),
                                                                 type == UC_MEM_WRITE);
                }),
            this, memory_map::ram_base, memory_map::ram_base + memory_map::ram_size - 1,
            "watchpoint hook");
    } else {
        engine_.remove_hook(watch_hook_);
        watch_hook_ = 0;
    }
    engine_.forget_all_translations();
}

void DebugSession::ram_access(uint32_t address, unsigned size, bool write) {
    // Called before the write: the bytes are still the old ones.
    if (write && watch_start_.valid) note_ram_write(address, size);
    if (debugger_.watch_hit(address, size, write)) watched_ = true;
}

void DebugSession::begin_step(const RunCounts& counts) {
    checks_ = stepping_ = true;
    watch_start_.valid = false;
    step_entered_ = step_crossed_ = false;
    blocks_at_step_ = counts.blocks;
}

std::optional<RunResult> DebugSession::take_stop(uint32_t pc) {
    if (hit_) {
        const uint32_t at = *hit_;
        hit_.reset();
        return RunResult{RunResult::End::reached, std::nullopt, at};
    }
    if (watched_) {
        watched_ = false;
        return RunResult{RunResult::End::watched, std::nullopt, pc};
    }
    if (stop_requested_ && (*stop_requested_)()) return RunResult{RunResult::End::interrupted};
    return std::nullopt;
}

// A PC the debugger set off a word is the fault the chip's fetch would be, and nothing runs.
// (The engine takes bit 0 of a PC written for the Thumb state: the firmware never runs Thumb
// code, so with the T bit set the PC the debugger wrote was odd.)
std::optional<RunResult> DebugSession::unaligned_start() {
    const uint32_t pc = engine_.start_address();
    if (pc % 4 == 0) return std::nullopt;
    stop_.fail(Fault{Fault::Kind::unaligned_pc, pc, pc});
    return RunResult{RunResult::End::fault, stop_.stop()->fault};
}

// The debugger is shown the fault's own PC (the block that faulted), not the engine's.
void DebugSession::show_fault_pc(const RunResult& r) {
    if (r.faulted()) engine_.set_reg(UC_ARM_REG_PC, r.fault->pc);
}

} // namespace sim
