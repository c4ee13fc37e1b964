// The machine under the GDB server: DebugTarget's calls on the CPU's debugging calls.
#include "sim/machine/gdb_target.h"

#include <algorithm>

namespace sim {

GdbTarget::GdbTarget(Machine& machine, double seconds)
    : machine_(machine), end_seconds_(machine.board_seconds() + seconds) {
    machine_.cpu().attach_debugger(*this);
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
    const RunResult r = machine_.debug_run(left(), stop_requested);
    points_ = nullptr;
    return stop_reason(r);
}

gdb::StopReason GdbTarget::step(const gdb::StopPoints& points) {
    if (ended_) return stop_reason(*ended_);
    points_ = &points;
    const RunResult r = machine_.step();
    points_ = nullptr;
    return stop_reason(r);
}

RunResult GdbTarget::run_on(const std::function<bool()>& stop_requested) {
    if (ended_) return *ended_;
    const RunResult r = machine_.debug_run(left(), stop_requested);
    if (r.end != RunResult::End::interrupted) ended_ = r;
    return r;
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
