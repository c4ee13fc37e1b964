// The machine under the GDB server: DebugTarget's calls on the CPU's debugging calls.
#include "sim/machine/gdb_target.h"

#include <algorithm>
#include <limits>

namespace sim {

GdbTarget::GdbTarget(Machine& machine, double seconds)
    : machine_(machine), end_seconds_(machine.board_seconds() + seconds) {
    machine_.cpu().attach_debugger(*this);
}

GdbTarget::GdbTarget(Machine& machine, DebuggedLoop& loop)
    : GdbTarget(machine, std::numeric_limits<double>::infinity()) {
    loop_ = &loop;
}

bool GdbTarget::attend_halted() {
    if (!loop_) return true;
    // A run that ended (its time, Ctrl-C) lets the debugger go; a fault keeps the board for it.
    if (ended_ && !ended_->faulted()) return false;
    if (auto end = loop_->attend(true)) {
        ended_ = std::move(end);
        return false;
    }
    return true;
}

std::string GdbTarget::next_event() const {
    return machine_.next_event();
}

uint32_t GdbTarget::read_register(int number) {
    return machine_.reg(static_cast<Reg>(number));
}

std::string GdbTarget::register_refusal(int number, uint32_t value) const {
    return number == cpsr ? cpsr_refusal(value) : std::string();
}

void GdbTarget::write_register(int number, uint32_t value) {
    machine_.cpu().set_reg(static_cast<Reg>(number), value);
}

bool GdbTarget::read_memory(uint32_t address, std::span<uint8_t> bytes) {
    try {
        const std::vector<uint8_t> read = machine_.read(address, bytes.size());
        std::copy(read.begin(), read.end(), bytes.begin());
        return true;
    } catch (const SimError&) {
        return false;
    }
}

bool GdbTarget::write_memory(uint32_t address, std::span<const uint8_t> bytes) {
    return machine_.cpu().write(address, bytes);
}

gdb::StopReason GdbTarget::resume(const gdb::StopPoints& points,
                                  const std::function<bool()>& stop_requested) {
    if (ended_) return stop_reason(*ended_);
    points_ = &points;
    const RunResult r =
        loop_ ? run_in_loop(stop_requested) : machine_.debug_run(left(), stop_requested);
    points_ = nullptr;
    return stop_reason(r);
}

// The loop's slices until one stops the run; between them the loop's own work, and the
// debugger's Ctrl-C.
RunResult GdbTarget::run_in_loop(const std::function<bool()>& stop_requested) {
    const auto run = [&](double seconds) { return machine_.debug_run(seconds, stop_requested); };
    for (;;) {
        if (auto end = loop_->attend(false)) return *end;
        if (stop_requested()) return {RunResult::End::interrupted};
        if (auto stop = loop_->slice(run)) return *stop;
    }
}

gdb::StopReason GdbTarget::step(const gdb::StopPoints& points) {
    if (ended_) return stop_reason(*ended_);
    points_ = &points;
    const RunResult r = machine_.step();
    points_ = nullptr;
    return stop_reason(r);
}

void GdbTarget::reset_halt() {
    machine_.reset(); // as OpenOCD's `reset halt` asks: processor and peripherals

    if (ended_ && ended_->faulted()) ended_.reset(); // the firmware may run again
}

bool GdbTarget::watch_hit(uint32_t address, uint32_t length, bool is_write) {
    // The first hit of a block is the one reported; later accesses of the block keep it.
    const auto hit = points().watch_hit(address, length, is_write);
    if (hit) hit_ = hit;
    return hit.has_value();
}

gdb::StopReason GdbTarget::stop_reason(const RunResult& r) {
    switch (r.end) {
    case RunResult::End::reached:
        return gdb::StopReason::breakpoint();
    case RunResult::End::watched:
        return gdb::StopReason::watchpoint(*hit_);
    case RunResult::End::stepped:
        return gdb::StopReason::step();
    case RunResult::End::interrupted:
        return gdb::StopReason::interrupted();
    case RunResult::End::time_limit:
    case RunResult::End::waits_for_ever:
        ended_ = r;
        return gdb::StopReason::exited(0);
    case RunResult::End::fault:
        ended_ = r;
        return gdb::StopReason::fault(r.reason);
    }
    return gdb::StopReason::fault(r.reason);
}

} // namespace sim
