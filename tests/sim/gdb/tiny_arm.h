// A tiny ARM machine for the GDB server's tests: 256 bytes of flash at 0x100000, 256 bytes of
// RAM at 0x200000, one cycle per instruction, and an interpreter for the handful of ARM
// encodings its programs use (MOV/ADD immediate, LDR/STR word, B, SWI to end the run).
#pragma once

#include "sim/gdb/debug_target.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace sim::gdb {

class TinyArm : public DebugTarget {
  public:
    static constexpr uint32_t flash_base = 0x100000;
    static constexpr uint32_t ram_base = 0x200000;
    static constexpr uint32_t region_size = 256;
    static constexpr double clock_hz = 1'000'000;

    explicit TinyArm(const std::vector<uint32_t>& program);

    uint32_t read_register(int number) override { return registers_.at(number); }
    void write_register(int number, uint32_t value) override { registers_.at(number) = value; }
    bool read_memory(uint32_t address, std::span<uint8_t> bytes) override;
    bool write_memory(uint32_t address, std::span<const uint8_t> bytes) override;
    StopReason resume(const StopPoints& points,
                      const std::function<bool()>& stop_requested) override;
    StopReason step(const StopPoints& points) override;
    void reset_halt() override;
    uint64_t cycles() const override { return cycles_; }
    double seconds() const override { return cycles_ / clock_hz; }
    std::string next_event() const override { return {}; } // no devices

  private:
    uint8_t* bytes_at(uint32_t address, uint32_t length);
    // Runs the instruction at PC; a stop when it hit a watchpoint, faulted or ended the run.
    std::optional<StopReason> execute(const StopPoints& points);

    std::array<uint32_t, register_count> registers_{};
    std::array<uint8_t, region_size> flash_{};
    std::array<uint8_t, region_size> ram_{};
    uint64_t cycles_ = 0;
};

} // namespace sim::gdb
