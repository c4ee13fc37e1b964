// The lines the firmware read from USART0: its reads only, losses marked where they happened,
// one event per line.
#include "sim/host/host_board.h"
#include "sim/parts/received_lines.h"
#include "sim/parts/uart_line.h"
#include "tests/sim/support/usart_setup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ReceivedLines : public testing::Test {
  protected:
    ReceivedLines() {
        board.set_log([this](const sim::Event& e) {
            if (e.what == sim::EventWhat::line_received) lines.push_back(e);
        });
        sim::test::usart0_init(host, 312);
    }
    uint32_t read_rhr() { return board.bus().read32(USART0_BASE + US_RHR); }
    // A character on RXD0, from its start bit to the end of its stop bit.
    void arrive(char c) { board.scheduler().advance_to(line.send(static_cast<uint8_t>(c))); }
    void arrive_and_read(const std::string& text) {
        for (char c : text) {
            arrive(c);
            read_rhr();
        }
    }

    sim::HostBoard host;
    sim::Board& board = host.models();
    sim::UartLine line{board.context(), board.pioa(), PA_RXD0, 9600};
    sim::ReceivedLines reader{board.context(), board.usart0()};
    std::vector<sim::Event> lines;
};

TEST_F(ReceivedLines, MarkEachOverrunLossWhereItHappened) {
    arrive_and_read("$GP");
    for (char c : {'G', 'G', 'A'}) // G and G are overwritten before the firmware reads
        arrive(c);
    read_rhr();
    EXPECT_TRUE(lines.empty()) << "no line before its end";
    read_rhr(); // nothing new in US_RHR: not a character the firmware received
    board.scheduler().advance_to(board.scheduler().now() + 4792320); // 0.1 s
    arrive_and_read(",1\r\n");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].detail, "$GP~~A,1\r\n");
    EXPECT_EQ(lines[0].value, 2u);
    EXPECT_DOUBLE_EQ(lines[0].time, board.clock().seconds()) << "stamped at its end";
    EXPECT_EQ(sim::to_text(lines[0]), "USART0: received \"$GP~~A,1\\r\\n\"");
}

TEST_F(ReceivedLines, EndAtEachLineFeedOrAtTheLongestLine) {
    arrive_and_read("a\nb\n" + std::string(sim::ReceivedLines::longest + 1, 'x'));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].detail, "a\n");
    EXPECT_EQ(lines[1].detail, "b\n");
    EXPECT_EQ(lines[2].detail, std::string(sim::ReceivedLines::longest, 'x'));
    EXPECT_EQ(lines[2].value, 0u);
}

} // namespace
