// What the GDB server needs from the machine it debugs: registers, memory, running until a stop,
// one-instruction steps, a reset, and the time. The virtual board implements it; so does the
// small interpreter in the server's tests.
#pragma once

#include "sim/gdb/stop_points.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace sim::gdb {

enum class StopKind {
    breakpoint,  // PC reached a breakpoint (before that instruction ran)
    watchpoint,  // an access hit a watchpoint; `address` is the watched address
    step,        // the one instruction of a step ran
    interrupted, // the server asked to stop (Ctrl-C in the debugger)
    exited,      // the run ended; `exit_code` says how
    fault,       // the core cannot go on (abort, undefined instruction); `message` says why
};

struct StopReason {
    StopKind kind;
    uint32_t address = 0;
    Access access = Access::write; // for a watchpoint
    int exit_code = 0;
    std::string message;

    static StopReason breakpoint() { return make(StopKind::breakpoint); }
    static StopReason watchpoint(const Watch& hit) {
        StopReason r = make(StopKind::watchpoint);
        r.address = hit.address;
        r.access = hit.kind;
        return r;
    }
    static StopReason step() { return make(StopKind::step); }
    static StopReason interrupted() { return make(StopKind::interrupted); }
    static StopReason exited(int code) {
        StopReason r = make(StopKind::exited);
        r.exit_code = code;
        return r;
    }
    static StopReason fault(std::string why) {
        StopReason r = make(StopKind::fault);
        r.message = std::move(why);
        return r;
    }

  private:
    static StopReason make(StopKind kind) {
        StopReason r;
        r.kind = kind;
        return r;
    }
};

class DebugTarget {
  public:
    // Register numbers as the server uses them: r0-r15, then CPSR.
    static constexpr int register_count = 17;
    static constexpr int cpsr = 16;

    virtual ~DebugTarget() = default;

    virtual uint32_t read_register(int number) = 0;
    // Why `value` may not go into register `number` (a CPSR naming no mode of the core), or
    // empty when it may; write_register is given only values this allows.
    virtual std::string register_refusal(int /*number*/, uint32_t /*value*/) const { return {}; }
    virtual void write_register(int number, uint32_t value) = 0;

    // False when any byte of the range is not mapped (nothing is written then).
    virtual bool read_memory(uint32_t address, std::span<uint8_t> bytes) = 0;
    virtual bool write_memory(uint32_t address, std::span<const uint8_t> bytes) = 0;

    // Runs until a breakpoint or watchpoint of `points`, a fault, the end of the run, or until
    // `stop_requested` returns true (checked between slices of execution, at least every few
    // milliseconds of host time). A breakpoint at the PC the run resumes from does not stop it:
    // that instruction runs first. Time passes only inside resume and step.
    virtual StopReason resume(const StopPoints& points,
                              const std::function<bool()>& stop_requested) = 0;

    // Runs exactly one instruction (and the device models for its time); reports step, or a
    // watchpoint or fault that instruction caused.
    virtual StopReason step(const StopPoints& points) = 0;

    // As `reset halt` on the board: the machine reset, the core halted at the reset vector.
    virtual void reset_halt() = 0;

    // Master-clock cycles since reset and the emulated time they make.
    virtual uint64_t cycles() const = 0;
    virtual double seconds() const = 0;
    // The device event due next, for people: "PMC PLL lock at cycle 1234"; empty when none
    // is pending.
    virtual std::string next_event() const = 0;

    // Called while the target is halted and the session waits for the debugger (about every
    // 50 ms): the run the target belongs to does its own work meanwhile. False when that run
    // has ended (Ctrl-C, a closed window, its time used up): the session then closes.
    virtual bool attend_halted() { return true; }
};

} // namespace sim::gdb
