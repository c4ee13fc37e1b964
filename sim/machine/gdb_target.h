// The virtual board as the GDB server's target: the machine's CPU registers, its flash and
// RAM (the peripherals are refused: their reads have side effects, as US_RHR's), and its run
// under the debugger's breakpoints and watchpoints, up to the end of the run it was given or
// inside the run loop it takes part in.
#pragma once

#include "sim/gdb/debug_target.h"
#include "sim/machine/machine.h"

#include <optional>

namespace sim {

// The run loop a target takes part in (the CLI's live run): the debugger's continues run in
// the loop's slices, at its pace, and the loop goes on with its own work (lines, views,
// requests) while the debugger holds the board.
class DebuggedLoop {
  public:
    virtual ~DebuggedLoop() = default;
    // The loop's work between slices; halted: whether the debugger holds the board. The run's
    // end when it must end now (Ctrl-C, a closed window).
    virtual std::optional<RunResult> attend(bool halted) = 0;
    // The board's next slice, run by `run` (so many emulated seconds under the debugger) when
    // the loop's pace lets it. Nothing when the run goes on (the slice ran, none was due yet,
    // or the firmware waits with nothing due and the loop waited a little); otherwise why the
    // run stopped: its end, or what stopped the debugger's run.
    virtual std::optional<RunResult> slice(const std::function<RunResult(double)>& run) = 0;
};

class GdbTarget final : public gdb::DebugTarget, private CpuDebugger {
  public:
    // Attaches to the machine's CPU, before its first run; the run under the debugger ends
    // `seconds` of emulated time from now.
    GdbTarget(Machine& machine, double seconds);
    // Attaches to the machine's CPU, its runs taking part in `loop`, which ends the run.
    GdbTarget(Machine& machine, DebuggedLoop& loop);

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
    bool attend_halted() override;

    // The run's end once it came (time limit, waits for ever, fault, the loop's end), explained.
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

    RunResult run_in_loop(const std::function<bool()>& stop_requested);

    Machine& machine_;
    DebuggedLoop* loop_ = nullptr;
    double end_seconds_;
    const gdb::StopPoints* points_ = nullptr; // during resume and step
    const gdb::StopPoints none_;
    std::optional<gdb::Watch> hit_;
    std::optional<RunResult> ended_;
};

} // namespace sim
