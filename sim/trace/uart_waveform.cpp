// Level changes of one 8N1 character on a serial line.
#include "sim/trace/uart_waveform.h"

namespace sim::trace {

uint64_t uart_bit_time(uint64_t start, unsigned bit, uint64_t ticks_per_second, uint32_t baud) {
    // 128-bit product: ns over a long run times ten bits stays far inside it.
    const unsigned __int128 ticks = static_cast<unsigned __int128>(bit) * ticks_per_second;
    return start + static_cast<uint64_t>((ticks + baud / 2) / baud);
}

std::vector<LineEdge> uart_character_edges(uint8_t character, uint64_t start,
                                           uint64_t ticks_per_second, uint32_t baud) {
    // Frame bits 0..9: start (low), data LSB first, stop (high).
    auto level_of = [character](unsigned bit) {
        if (bit == 0) return false;
        if (bit == uart_frame_bits - 1) return true;
        return ((character >> (bit - 1)) & 1) != 0;
    };
    std::vector<LineEdge> edges;
    bool level = true; // idle
    for (unsigned bit = 0; bit < uart_frame_bits; ++bit) {
        if (level_of(bit) == level) continue;
        level = level_of(bit);
        edges.push_back({uart_bit_time(start, bit, ticks_per_second, baud), level});
    }
    return edges;
}

} // namespace sim::trace
