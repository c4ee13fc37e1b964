// Level changes of one 8N1 character on a serial line.
#include "sim/trace/uart_waveform.h"

namespace sim::trace {

uint64_t uart_bit_time(uint64_t start, unsigned bit, uint64_t ticks_per_second, uint32_t baud) {
    // 128-bit product: ns over a long run times ten bits stays far inside it.
    const unsigned __int128 ticks = static_cast<unsigned __int128>(bit) * ticks_per_second;
    return start + static_cast<uint64_t>((ticks + baud / 2) / baud);
}

uint16_t uart_frame_levels(uint8_t character) {
    // Start bit 0 (low), data LSB first in bits 1..8, stop bit 9 (high).
    return static_cast<uint16_t>((1u << (uart_frame_bits - 1)) | (unsigned{character} << 1));
}

std::vector<LineEdge> uart_frame_edges(uint16_t levels, uint64_t start, uint64_t ticks_per_second,
                                       uint32_t baud) {
    std::vector<LineEdge> edges;
    bool level = true; // idle
    for (unsigned bit = 0; bit < uart_frame_bits; ++bit) {
        const bool next = ((levels >> bit) & 1u) != 0;
        if (next == level) continue;
        level = next;
        edges.push_back({uart_bit_time(start, bit, ticks_per_second, baud), level});
    }
    return edges;
}

std::vector<LineEdge> uart_character_edges(uint8_t character, uint64_t start,
                                           uint64_t ticks_per_second, uint32_t baud) {
    return uart_frame_edges(uart_frame_levels(character), start, ticks_per_second, baud);
}

} // namespace sim::trace
