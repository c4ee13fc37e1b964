// Bytes from the host on the board's RXD line: back to back at the character rate, never
// before they reached the host, in order.
#include "sim/live/rx_timeline.h"

#include <gtest/gtest.h>
#include <string>

namespace sim {
namespace {

constexpr double char_9600 = 10.0 / 9600; // 1.0417 ms

std::span<const uint8_t> bytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

std::string text(const std::vector<uint8_t>& b) {
    return {b.begin(), b.end()};
}

TEST(RxTimeline, ABurstGoesOutBackToBackOneCharacterTimeApart) {
    RxTimeline line;
    line.arrived(bytes("$GP"), 2.0, 9600);
    EXPECT_DOUBLE_EQ(*line.next_due(), 2.0 + char_9600) << "first byte complete after its frame";
    EXPECT_EQ(text(line.take_due(2.0 + char_9600 * 0.99)), "");
    EXPECT_EQ(text(line.take_due(2.0 + char_9600 * 2)), "$G");
    EXPECT_EQ(text(line.take_due(10.0)), "P");
    EXPECT_FALSE(line.next_due());
}

TEST(RxTimeline, QueuesBytesWhileTheLineIsBusy) {
    RxTimeline line;
    line.arrived(bytes("ab"), 1.0, 9600);
    line.arrived(bytes("c"), 1.0 + char_9600 / 2, 9600); // read while "a" is on the line
    EXPECT_EQ(text(line.take_due(1.0 + 3 * char_9600 - 1e-9)), "ab");
    EXPECT_EQ(text(line.take_due(1.0 + 3 * char_9600 + 1e-9)), "c");
}

TEST(RxTimeline, AfterAPauseStartsOnArrival) {
    RxTimeline line;
    line.arrived(bytes("a"), 1.0, 9600);
    line.take_due(5.0);
    line.arrived(bytes("bc"), 5.0, 4800); // the line was idle: "b" starts at 5.0, not at 1.001
    EXPECT_DOUBLE_EQ(*line.next_due(), 5.0 + 2 * char_9600);
    EXPECT_EQ(text(line.take_due(5.0 + 4 * char_9600)), "bc");
}

} // namespace
} // namespace sim
