// A debug target that passes every request on to another, for targets that watch or time what
// a session asks of the board: they override only what they watch.
#pragma once

#include "sim/gdb/debug_target.h"

namespace sim::gdb {

class ForwardingTarget : public DebugTarget {
  public:
    explicit ForwardingTarget(DebugTarget& inner) : inner_(inner) {}

    uint32_t read_register(int number) override { return inner_.read_register(number); }
    std::string register_refusal(int number, uint32_t value) const override {
        return inner_.register_refusal(number, value);
    }
    void write_register(int number, uint32_t value) override {
        inner_.write_register(number, value);
    }
    bool read_memory(uint32_t address, std::span<uint8_t> bytes) override {
        return inner_.read_memory(address, bytes);
    }
    bool write_memory(uint32_t address, std::span<const uint8_t> bytes) override {
        return inner_.write_memory(address, bytes);
    }
    StopReason resume(const StopPoints& points,
                      const std::function<bool()>& stop_requested) override {
        return inner_.resume(points, stop_requested);
    }
    StopReason step(const StopPoints& points) override { return inner_.step(points); }
    void reset_halt() override { inner_.reset_halt(); }
    uint64_t cycles() const override { return inner_.cycles(); }
    double seconds() const override { return inner_.seconds(); }
    std::string next_event() const override { return inner_.next_event(); }
    bool attend_halted() override { return inner_.attend_halted(); }

  private:
    DebugTarget& inner_;
};

} // namespace sim::gdb
