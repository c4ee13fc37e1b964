// The waveform of one character on an asynchronous serial line (8N1): idle high, a low start
// bit, eight data bits least significant first, a high stop bit. Shared by the trace of the
// board's serial pins and by anything that has to drive a receiver bit by bit.
#pragma once

#include <cstdint>
#include <vector>

namespace sim::trace {

struct LineEdge {
    uint64_t time;
    bool level;
    bool operator==(const LineEdge&) const = default;
};

// Bits in one frame: start, eight data, stop.
constexpr unsigned uart_frame_bits = 10;

// Time of the boundary before bit `bit` (0 = start bit, uart_frame_bits = end of the stop bit)
// of a frame that starts at `start`, in a time base of `ticks_per_second` (nanoseconds,
// master-clock cycles, ...). Each boundary is rounded on its own, so rounding never builds up
// over a frame.
uint64_t uart_bit_time(uint64_t start, unsigned bit, uint64_t ticks_per_second, uint32_t baud);

// The ten bit levels of a character's frame, bit 0 (the start bit) in the lowest place.
uint16_t uart_frame_levels(uint8_t character);

// The level changes of the line for a frame of ten bit levels `levels` (as uart_frame_levels
// gives them, or with bits flipped by a noisy line) sent at `start`, in time order, from an idle
// (high) line; the line is left at the stop bit's level.
std::vector<LineEdge> uart_frame_edges(uint16_t levels, uint64_t start, uint64_t ticks_per_second,
                                       uint32_t baud);

// The level changes of the line for one character sent at `start`, in time order: always the
// falling edge of the start bit first, and the line is high again (stop bit) after the last.
std::vector<LineEdge> uart_character_edges(uint8_t character, uint64_t start,
                                           uint64_t ticks_per_second, uint32_t baud);

} // namespace sim::trace
