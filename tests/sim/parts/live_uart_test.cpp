// A live line on USART0: host bytes reach the receiver one character time apart at the rate
// the firmware programmed, a character the receiver cannot take is lost and counted, and what
// the firmware transmits is handed over once.
#include "sim/host/host_board.h"
#include "sim/live/live_links.h"
#include "sim/parts/live_uart.h"
#include "tests/sim/support/usart_setup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using sim::Cycles;

constexpr Cycles char_cycles = 49920; // 9600 baud at 47923200 Hz
constexpr uint32_t csr = USART0_BASE + US_CSR, rhr = USART0_BASE + US_RHR;

class LiveLine : public testing::Test {
  protected:
    std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }
    Cycles now() const { return board.scheduler().now(); }
    void advance(Cycles c) { board.scheduler().advance_to(now() + c); }

    sim::HostBoard host;
    sim::Board& board = host.board();
    sim::LiveUart line{board.context(), board.usart0(), board.pioa(), PA_RXD0};
};

TEST_F(LiveLine, BytesLandOneCharacterApartAtTheSetRate) {
    sim::test::usart0_init(host, 312);
    EXPECT_EQ(line.baud(), 9600u);
    const Cycles start = now();
    line.arrived(bytes("$GP"));
    std::string got;
    std::vector<Cycles> at;
    while (auto next = board.scheduler().next_due()) {
        board.scheduler().advance_to(*next);
        if (board.bus().read32(csr) & US_CSR_RXRDY) {
            got += static_cast<char>(board.bus().read32(rhr));
            at.push_back(now() - start);
        }
    }
    EXPECT_EQ(got, "$GP");
    // The receiver has a character once it has sampled the middle of its stop bit, 9.5 bit
    // times after its start bit began.
    constexpr Cycles stop_bit_middle = char_cycles * 19 / 20;
    const std::vector<Cycles> want{stop_bit_middle, char_cycles + stop_bit_middle,
                                   2 * char_cycles + stop_bit_middle};
    ASSERT_EQ(at.size(), want.size());
    for (size_t i = 0; i < at.size(); ++i)
        EXPECT_NEAR(static_cast<double>(at[i]), static_cast<double>(want[i]), 2.0) << "byte " << i;
    EXPECT_FALSE(line.idle()) << "the last stop bit is still on the line";
    advance(char_cycles / 20);
    EXPECT_TRUE(line.idle());
    EXPECT_EQ(line.delivered(), 3u);
    EXPECT_EQ(line.lost(), 0u);
}

TEST_F(LiveLine, WhatTheReceiverCannotTakeIsLostAsOnTheBoard) {
    EXPECT_EQ(line.baud(), sim::initial_baud) << "before the firmware sets a divisor";
    line.arrived(bytes("ab")); // the receiver is not enabled yet
    advance(100 * char_cycles);
    sim::test::usart0_init(host, 312);
    line.arrived(bytes("cde")); // nobody reads: d and e overrun c
    advance(10 * char_cycles);
    EXPECT_EQ(line.delivered(), 5u);
    EXPECT_EQ(line.lost(), 4u);
    EXPECT_EQ(board.bus().read32(rhr) & 0xFF, 'e');
}

TEST_F(LiveLine, TransmittedBytesAreHandedOverOnce) {
    sim::test::usart0_init(host, 312);
    for (char c : std::string("OK")) {
        while ((board.bus().read32(csr) & US_CSR_TXRDY) == 0)
            advance(char_cycles / 4);
        board.bus().write32(USART0_BASE + US_THR, static_cast<uint8_t>(c));
    }
    advance(3 * char_cycles);
    EXPECT_EQ(line.take_transmitted(), "OK");
    EXPECT_EQ(line.take_transmitted(), "");
}

} // namespace
