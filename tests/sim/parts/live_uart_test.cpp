// A live line on USART0: host bytes reach the receiver one character time apart at the rate
// the firmware programmed, the queue takes no more than its backlog of line time, a character
// the receiver cannot take is lost and counted, and what the firmware transmits is handed over
// once.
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
    sim::Board& board = host.models();
    sim::LiveUart line{board.context(), board.usart0(), board.pioa(), PA_RXD0};
};

TEST_F(LiveLine, BytesLandOneCharacterApartAtTheSetRate) {
    sim::test::usart0_init(host, 312);
    EXPECT_EQ(line.baud(), 9600u);
    const Cycles start = now();
    line.arrived(bytes("$GP"));
    std::string got;
    std::vector<Cycles> at;
    bool idle_at_last = true;
    while (auto next = board.scheduler().next_due()) {
        board.scheduler().advance_to(*next);
        if (board.bus().read32(csr) & US_CSR_RXRDY) {
            got += static_cast<char>(board.bus().read32(rhr));
            at.push_back(now() - start);
            idle_at_last = line.idle();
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
    EXPECT_FALSE(idle_at_last) << "the last stop bit is still on the line";
    EXPECT_TRUE(line.idle());
    EXPECT_EQ(line.sent(), 3u);
    EXPECT_EQ(line.lost(), 0u);
}

TEST_F(LiveLine, WhatTheReceiverCannotTakeIsLostAsOnTheBoard) {
    EXPECT_EQ(line.baud(), sim::initial_baud) << "before the firmware sets a divisor";
    line.arrived(bytes("ab")); // the receiver is not enabled yet
    advance(100 * char_cycles);
    sim::test::usart0_init(host, 312);
    line.arrived(bytes("cde")); // nobody reads: d and e overrun c
    advance(10 * char_cycles);
    EXPECT_EQ(line.sent(), 5u);
    EXPECT_EQ(line.lost(), 4u);
    EXPECT_EQ(board.bus().read32(rhr) & 0xFF, 'e');
}

// A source faster than the line is read only as far as the queue has room: two seconds of
// line time, taken again as the frames go out; what it holds at the end was never sent.
TEST_F(LiveLine, TheQueueHoldsItsBacklogOfLineTimeAndNoMore) {
    sim::test::usart0_init(host, 312);
    const std::vector<uint8_t> flood(100'000, 'x');
    const size_t backlog = 2 * 9600 / 10;
    EXPECT_EQ(line.room(), backlog);
    EXPECT_EQ(line.arrived(flood), backlog);
    EXPECT_EQ(line.arrived(flood), 0u) << "a full queue takes nothing";
    advance(100 * char_cycles);
    EXPECT_EQ(line.sent(), 100u);
    EXPECT_EQ(line.arrived(flood), 100u) << "room again for what went out";
    EXPECT_EQ(line.queued(), backlog);
    EXPECT_EQ(line.lost(), 99u) << "nothing read the receiver: one kept, the rest overran";
}

TEST_F(LiveLine, AQueueOfAGivenSizeTakesThatMany) {
    sim::LiveUart page(board.context(), board.usart0(), board.pioa(), PA_RXD0, 5000);
    EXPECT_EQ(page.arrived(std::vector<uint8_t>(6000, 'x')), 5000u);
    EXPECT_EQ(page.queued(), 5000u);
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
