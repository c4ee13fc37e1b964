// The 8N1 waveform: which edges a character makes and when, in two time bases.
#include "sim/trace/uart_waveform.h"

#include <gtest/gtest.h>

namespace sim::trace {
namespace {

// Master clock 47.9232 MHz: 4992 cycles per bit at 9600 baud, so every boundary is exact.
constexpr uint64_t mck = 47'923'200;
constexpr uint64_t bit = mck / 9600;

struct EdgeCase {
    const char* name;
    uint8_t character;
    std::vector<LineEdge> edges;
};

void PrintTo(const EdgeCase& row, std::ostream* out) {
    *out << row.name;
}

class UartEdges : public testing::TestWithParam<EdgeCase> {};

TEST_P(UartEdges, FallAtStartThenOnlyChange) {
    const EdgeCase& c = GetParam();
    EXPECT_EQ(uart_character_edges(c.character, 1000, mck, 9600), c.edges);
}

INSTANTIATE_TEST_SUITE_P(Byte, UartEdges,
                         testing::Values(
                             // All ones: the start bit is the only low bit.
                             EdgeCase{"all_ones", 0xFF, {{1000, false}, {1000 + bit, true}}},
                             // All zeros: low from the start bit to the stop bit.
                             EdgeCase{"all_zeros", 0x00, {{1000, false}, {1000 + 9 * bit, true}}},
                             // '$' = 0x24: bits LSB first 0,0,1,0,0,1,0,0.
                             EdgeCase{"dollar",
                                      '$',
                                      {{1000, false},
                                       {1000 + 3 * bit, true},
                                       {1000 + 4 * bit, false},
                                       {1000 + 6 * bit, true},
                                       {1000 + 7 * bit, false},
                                       {1000 + 9 * bit, true}}}),
                         [](const auto& info) { return info.param.name; });

TEST(UartBitTime, RoundsEachBoundaryOnItsOwnInNanoseconds) {
    // 1e9 / 9600 = 104166.67 ns: boundaries stay within half a nanosecond of the ideal.
    EXPECT_EQ(uart_bit_time(0, 1, 1'000'000'000, 9600), 104'167u);
    EXPECT_EQ(uart_bit_time(0, 3, 1'000'000'000, 9600), 312'500u);
    EXPECT_EQ(uart_bit_time(0, uart_frame_bits, 1'000'000'000, 9600), 1'041'667u);
    // A start far into a run keeps its precision.
    EXPECT_EQ(uart_bit_time(3'600'000'000'000, 3, 1'000'000'000, 9600), 3'600'000'312'500u);
}

} // namespace
} // namespace sim::trace
