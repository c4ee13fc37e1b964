// An outside sender's TX wire on one of the chip's RXD pins: each character becomes its 8N1
// waveform, driven onto the pin edge by edge at the sender's own baud rate, with bit errors
// and a baud-rate error on demand (seeded, so a run stays reproducible).
#pragma once

#include "sim/core/device_context.h"
#include "sim/core/scheduler.h"
#include "sim/devices/pio.h"
#include "sim/trace/uart_waveform.h"

#include <cstdint>
#include <deque>
#include <random>

namespace sim {

// What a poor cable or a sender off its rate does to the line.
struct LineFaults {
    static constexpr uint64_t default_seed = 1;
    double bit_error_rate = 0;     // chance that one bit of a frame is sent inverted
    double baud_error_percent = 0; // the sender's rate off by this much (+: too fast)
    uint64_t seed = default_seed;  // of the bit errors
};

class UartLine {
  public:
    // Holds `pin` of `port` high (idle) from now on.
    UartLine(DeviceContext& context, Pio& port, uint32_t pin, uint32_t baud,
             LineFaults faults = {});
    ~UartLine(); // the pin is let go
    UartLine(const UartLine&) = delete;
    UartLine& operator=(const UartLine&) = delete;

    // Puts a character on the line: its frame starts now, or when the frame under way ends.
    // Returns the cycle at which the new frame's stop bit ends.
    Cycles send(uint8_t character);
    // The sender's rate, its baud-rate error included.
    double baud() const { return baud_; }

  private:
    uint16_t noisy(uint16_t levels);
    void next_edge();

    DeviceContext& context_;
    Pio& port_;
    uint32_t pin_;
    double baud_;
    double bit_error_rate_;
    std::mt19937_64 random_;
    std::deque<trace::LineEdge> edges_; // level changes still to come, in cycles
    Cycles free_at_ = 0;                // end of the last frame
    Scheduler::EventId event_ = 0;
};

} // namespace sim
