// The virtual board as the GDB server's target: the machine's CPU registers, its flash and
// RAM (the peripherals are refused: their reads have side effects, as US_RHR's), and its run
// under the debugger's breakpoints and watchpoints, up to the end of the run it was given.
#pragma once

#include "sim/gdb/debug_target.h"
#include "sim/machine/machine.h"

#include <optional>

namespace sim {

class GdbTarget final : public gdb::DebugTarget, private CpuDebugger {
  public:
    // Attaches to the machine's CPU, before its first run; the run under the debugger ends
    // `seconds` of emulated time from now.
    GdbTarget(Machine& machine, double seconds);

    uint32_t read_register(int number) override;
    std::string register_refusal(int number, uint32_t value) const override;
    void write_register(int number, uint32_t value) override;
    bool read_memory(uint32_t address, std::span<uint8_t> bytes) override;
    bool write_memory(uint32_t address, std::span<const uint8_t> bytes) override;
    gdb::StopReason resume(const gdb::StopPoints& points,
                           const std::function<bool()>& stop_requested) override;
    gdb::StopReason step(const gdb::StopPoints& points) override;
    void reset_halt() override;
    uint64_t cycles() const override { return machine_.cycles(); }
    double seconds() const override { return machine_.seconds(); }
    std::string next_event() const override;

    // Run on with no debugger attending (after a detach, or before one connects) until the
    // run's end or until `stop_requested` says so (End::interrupted).
    RunResult run_on(const std::function<bool()>& stop_requested);
    // The run's end once it came (time limit, waits for ever, fault), explained.
    const std::optional<RunResult>& ended() const { return ended_; }

  private:
    bool has_breakpoints() const override { return !points().empty(); }
    std::optional<uint32_t> first_breakpoint_in(uint32_t begin, uint32_t end) const override {
        return points().first_breakpoint_in(begin, end);
    }
    bool has_watches() const override { return points().has_watches(); }
    bool watch_hit(uint32_t address, uint32_t length, bool is_write) override;

    const gdb::StopPoints& points() const { return points_ ? *points_ : none_; }
    gdb::StopReason stop_reason(const RunResult& r);
    // Measured on the board's time, as the run measures it: stopped inside a block, the board
    // stands at the block's last access until the block is over.
    double left() const { return end_seconds_ - machine_.board_seconds(); }

    Machine& machine_;
    double end_seconds_;
    const gdb::StopPoints* points_ = nullptr; // during resume and step
    const gdb::StopPoints none_;
    std::optional<gdb::Watch> hit_;
    std::optional<RunResult> ended_;
};

} // namespace sim
