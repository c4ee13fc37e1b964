// When the bytes that reach the host get to the board's RXD pin: a byte read while the board
// is at emulated time t starts on the line at t, or when the byte before it has been sent,
// and is in the receiver one character time (start, 8 data, stop bits) after it started.
// Whether the firmware is listening then is the UART model's business: on the board, what
// arrives while the firmware draws is lost.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

namespace sim {

class RxTimeline {
  public:
    static constexpr int bits_per_character = 10; // 8N1

    // Bytes the host read while the board was at emulated_now, at the firmware's baud rate.
    void arrived(std::span<const uint8_t> bytes, double emulated_now, unsigned baud);
    // The emulated time at which the next byte is complete in the receiver; none when idle.
    std::optional<double> next_due() const;
    // The bytes complete by emulated time t, in order, taken off the timeline.
    std::vector<uint8_t> take_due(double t);

  private:
    struct Timed {
        double due;
        uint8_t byte;
    };
    std::deque<Timed> pending_;
    double line_free_ = 0; // the end of the last character put on the line
};

} // namespace sim
