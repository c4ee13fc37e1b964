// USART model: character timing from CD, the transmitter's two registers, the conditions under
// which the receiver takes a character from its line, bit sampling from wherever it starts
// listening, overrun and the receiver reset.
#include "sim/host/host_board.h"
#include "sim/parts/uart_line.h"
#include "tests/sim/support/usart_setup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr uint32_t csr = USART0_BASE + US_CSR, rhr = USART0_BASE + US_RHR,
                   thr = USART0_BASE + US_THR, cr = USART0_BASE + US_CR;

class Usart : public testing::Test {
  protected:
    Usart() {
        board.set_log([this](const sim::Event& e) { log.push_back(sim::to_text(e)); });
        sim::test::usart0_init(host, 312);
    }
    uint32_t status() { return board.bus().read32(csr); }
    void run_for(sim::Cycles n) { board.scheduler().advance_to(board.scheduler().now() + n); }
    // A character on RXD0, from its start bit to the end of its stop bit.
    void arrive(uint8_t c) { board.scheduler().advance_to(line.send(c)); }

    sim::HostBoard host; // master clock 47923200 Hz
    sim::Board& board = host.models();
    sim::Usart& usart = board.usart0();
    sim::UartLine line{board.context(), board.pioa(), PA_RXD0, 9600};
    std::vector<std::string> log;
};

TEST_F(Usart, CharacterTakesTenBitTimesAt16TimesCd) {
    const std::pair<uint32_t, sim::Cycles> cases[] = {{312, 49920}, {26, 4160}, {1, 160}, {0, 0}};
    for (auto [cd, cycles] : cases) {
        board.bus().write32(USART0_BASE + US_BRGR, cd);
        EXPECT_EQ(usart.char_cycles(), cycles) << "CD " << cd;
    }
    EXPECT_EQ(log, std::vector<std::string>{"USART0: receiver enabled at 9600 baud"});
}

TEST_F(Usart, TransmitterSendsOneCharacterPerCharacterTime) {
    auto bits = [&] { return status() & (US_CSR_TXRDY | US_CSR_TXEMPTY); };
    EXPECT_EQ(bits(), US_CSR_TXRDY | US_CSR_TXEMPTY);
    board.bus().write32(thr, 'A');
    EXPECT_EQ(bits(), US_CSR_TXRDY) << "the shift register took A at once";
    board.bus().write32(thr, 'B');
    EXPECT_EQ(bits(), 0u) << "B waits in US_THR";
    run_for(49919);
    EXPECT_EQ(usart.transmitted(), "");
    run_for(1);
    EXPECT_EQ(usart.transmitted(), "A");
    EXPECT_EQ(bits(), US_CSR_TXRDY);
    run_for(49920);
    EXPECT_EQ(usart.transmitted(), "AB");
    EXPECT_EQ(bits(), US_CSR_TXRDY | US_CSR_TXEMPTY);
}

TEST_F(Usart, SendsNothingWithoutClockPinOrEnable) {
    struct Case {
        const char* what;
        uint32_t addr, value;
    };
    const Case cases[] = {
        {"CD 0", USART0_BASE + US_BRGR, 0},
        {"peripheral clock off", PMC_PCDR, 1u << ID_US0},
        {"TXD kept by the PIO", PIOA_PER, PA_TXD0},
        {"transmitter disabled", cr, US_CR_TXDIS},
        {"transmitter reset", cr, US_CR_RSTTX},
    };
    for (const Case& c : cases) {
        sim::HostBoard fresh;
        sim::Board& b = fresh.models();
        sim::test::usart0_init(fresh, 312);
        b.bus().write32(c.addr, c.value);
        b.bus().write32(thr, 'x');
        b.scheduler().advance_to(b.scheduler().now() + 10 * 49920);
        EXPECT_EQ(b.usart0().transmitted(), "") << c.what;
    }
}

struct ReceiveCase {
    const char* what;
    std::vector<std::pair<uint32_t, uint32_t>> writes; // after the firmware's set-up
    bool received;
};

void PrintTo(const ReceiveCase& c, std::ostream* os) {
    *os << c.what;
}

class Receiver : public Usart, public testing::WithParamInterface<ReceiveCase> {};

TEST_P(Receiver, TakesOnlyWhenReady) {
    for (auto [addr, value] : GetParam().writes)
        board.bus().write32(addr, value);
    bool received = GetParam().received;
    EXPECT_EQ(usart.rx_listening(), received);
    arrive('x');
    EXPECT_EQ(usart.received(), received ? 1u : 0u);
    EXPECT_EQ(status() & US_CSR_RXRDY, received ? US_CSR_RXRDY : 0u);
    if (received) {
        EXPECT_EQ(board.bus().read32(rhr), uint32_t{'x'});
    }
    EXPECT_EQ(status() & US_CSR_RXRDY, 0u) << "nothing left after the read";
}

INSTANTIATE_TEST_SUITE_P(
    Usart, Receiver,
    testing::Values(ReceiveCase{"FirmwareSetUp", {}, true},
                    ReceiveCase{"PeripheralClockOff", {{PMC_PCDR, 1u << ID_US0}}, false},
                    ReceiveCase{"ReceiverDisabled", {{cr, US_CR_RXDIS}}, false},
                    ReceiveCase{"ResetNotReenabled", {{cr, US_CR_RSTRX}}, false},
                    ReceiveCase{"ResetReenabled", {{cr, US_CR_RSTRX}, {cr, US_CR_RXEN}}, true},
                    ReceiveCase{"EnableWithDisable", {{cr, US_CR_RXEN | US_CR_RXDIS}}, false},
                    ReceiveCase{"CdZero", {{USART0_BASE + US_BRGR, 0}}, false},
                    ReceiveCase{"RxdKeptByThePio", {{PIOA_PER, PA_RXD0}}, false},
                    ReceiveCase{"RxdOnPeripheralB", {{PIOA_BSR, PA_RXD0}}, false},
                    ReceiveCase{"OnlyTxdTakenBack", {{PIOA_PER, PA_TXD0}}, true}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(Usart, KeepsTheNewestCharacterAndFlagsOverrun) {
    arrive('a');
    EXPECT_EQ(usart.overruns(), 0u);
    arrive('b');
    arrive('c');
    EXPECT_EQ(usart.received(), 3u);
    EXPECT_EQ(usart.overruns(), 2u);
    EXPECT_EQ(status() & (US_CSR_RXRDY | US_CSR_OVRE), US_CSR_RXRDY | US_CSR_OVRE);
    EXPECT_EQ(board.bus().read32(rhr), uint32_t{'c'});
    EXPECT_EQ(log.back(), "USART0: characters lost to overrun: 2");
    EXPECT_EQ(status() & US_CSR_OVRE, US_CSR_OVRE) << "until RSTSTA";
    board.bus().write32(cr, US_CR_RSTSTA);
    EXPECT_EQ(status() & US_CSR_OVRE, 0u);
}

TEST_F(Usart, ReceiverResetDropsThePendingCharacter) {
    arrive('a');
    sim::test::usart0_init(host, 312); // RSTRX, then RXEN, as every pass of the firmware does
    EXPECT_EQ(status() & US_CSR_RXRDY, 0u);
    arrive('b');
    EXPECT_EQ(usart.overruns(), 0u) << "no overrun with the dropped character";
    EXPECT_EQ(board.bus().read32(rhr), uint32_t{'b'});
}

TEST_F(Usart, TellsTheSenderOnlyOfAnEmptyReceiver) {
    struct Counter final : sim::RxSource {
        int polls = 0;
        void rx_polled() override { ++polls; }
    } sender;
    usart.set_rx_source(&sender);
    status();
    EXPECT_EQ(sender.polls, 1);
    arrive('a');
    status();
    EXPECT_EQ(sender.polls, 1) << "a character is waiting";
    board.bus().read32(rhr);
    board.bus().write32(cr, US_CR_RXDIS);
    status();
    EXPECT_EQ(sender.polls, 1) << "the receiver does not listen";
    usart.set_rx_source(nullptr);
}

} // namespace

// Two characters back to back on RXD0 while the receiver is off, and the receiver enabled at
// `enable_at` bit times after the first start bit. 'A' then '$' give the line, bit by bit
// (start, eight data bits LSB first, stop; then idle):
//
//   bit   0 1 2 3 4 5 6 7 8 9 | 10 11 12 13 14 15 16 17 18 19 | 20 ...
//   level 0 1 0 0 0 0 0 1 0 1 |  0  0  0  1  0  0  1  0  0  1 |  1
//
// with falling edges at the boundaries 0, 2, 8, 10, 14 and 17. A receiver locked onto the edge
// at e reads the level of bit e + k for its bit k (start 0, data 1-8, stop 9), then looks for
// the next falling edge after its stop bit's middle.
struct Taken {
    uint8_t character;
    bool frame; // stop bit sampled low
    bool operator==(const Taken&) const = default;
};

void PrintTo(const Taken& t, std::ostream* os) {
    *os << "0x" << std::hex << int{t.character} << (t.frame ? " FRAME" : "");
}

struct MidFrameCase {
    const char* what;
    double enable_at; // bit times after the first start bit
    std::vector<Taken> taken;
};

void PrintTo(const MidFrameCase& c, std::ostream* os) {
    *os << c.what;
}

class MidFrame : public Usart, public testing::WithParamInterface<MidFrameCase> {};

TEST_P(MidFrame, LocksOnTheNextFall) {
    constexpr sim::Cycles bit = 16 * 312;
    board.bus().write32(cr, US_CR_RSTRX | US_CR_RXDIS);
    const sim::Cycles start = board.scheduler().now() + bit;
    board.scheduler().advance_to(start);
    line.send('A');
    line.send('$');
    const auto offset = static_cast<int64_t>(std::llround(GetParam().enable_at * bit));
    board.scheduler().advance_to(static_cast<sim::Cycles>(static_cast<int64_t>(start) + offset));
    board.bus().write32(cr, US_CR_RXEN);
    std::vector<Taken> taken;
    while (auto next = board.scheduler().next_due()) {
        board.scheduler().advance_to(*next);
        const uint32_t s = status();
        if ((s & US_CSR_RXRDY) == 0) continue;
        taken.push_back({static_cast<uint8_t>(board.bus().read32(rhr)), (s & US_CSR_FRAME) != 0});
        board.bus().write32(cr, US_CR_RSTSTA);
    }
    EXPECT_EQ(taken, GetParam().taken);
    size_t frames = 0;
    for (const Taken& t : GetParam().taken)
        frames += t.frame;
    EXPECT_EQ(usart.framing_errors(), frames);
}

INSTANTIATE_TEST_SUITE_P(
    Usart, MidFrame,
    testing::Values(
        // Before the first start bit: both characters intact.
        MidFrameCase{"OnTheIdleLine", -0.5, {{'A', false}, {'$', false}}},
        // In A's start bit: locked at 2, data bits 3-10 = 0,0,0,0,1,0,1,0 (0x50), stop bit
        // 11 low; then the edge at 14: bits 15-22 = 0,1,0,0,1,1,1,1 (0xF2), stop 23 high.
        MidFrameCase{"InTheStartBit", 0.5, {{0x50, true}, {0xF2, false}}},
        // Enabled at the very cycle of the falling edge at 2: the edge counts.
        MidFrameCase{"AtAFallingEdge", 2.0, {{0x50, true}, {0xF2, false}}},
        // In A's data bit 4: locked at 8, bits 9-16 = 1,0,0,0,1,0,0,1 (0x91), stop bit 17
        // low; the line does not fall again.
        MidFrameCase{"InADataBit", 5.5, {{0x91, true}}},
        // In A's stop bit: '$' from its own start bit.
        MidFrameCase{"InTheStopBit", 9.25, {{'$', false}}},
        // In $'s start bit: locked at 14, 0xF2 as above.
        MidFrameCase{"InTheSecondStartBit", 10.5, {{0xF2, false}}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(Usart, ReceiverOnAnIdleLineTakesEveryByteValueIntact) {
    std::string got;
    for (unsigned c = 0; c < 256; ++c) {
        arrive(static_cast<uint8_t>(c));
        ASSERT_EQ(status() & (US_CSR_RXRDY | US_CSR_FRAME), US_CSR_RXRDY) << "byte " << c;
        got.push_back(static_cast<char>(board.bus().read32(rhr)));
    }
    for (unsigned c = 0; c < 256; ++c)
        EXPECT_EQ(static_cast<uint8_t>(got[c]), c);
    EXPECT_EQ(usart.framing_errors(), 0u);
}

// The transmitter's character on TXD0, as a listener on the pin sees it: the 8N1 waveform.
TEST_F(Usart, TransmitterPutsItsCharacterOnTxd) {
    struct Edges final : sim::PinListener {
        const sim::Board& board;
        std::vector<sim::trace::LineEdge> seen;
        explicit Edges(const sim::Board& b) : board(b) {}
        void pins_changed(uint32_t, uint32_t levels) override {
            seen.push_back({board.scheduler().now(), (levels & PA_TXD0) != 0});
        }
    } edges(board);
    board.pioa().add_listener(edges, PA_TXD0);
    const sim::Cycles start = board.scheduler().now();
    board.bus().write32(thr, '$');
    run_for(usart.char_cycles());
    EXPECT_EQ(usart.transmitted(), "$");
    EXPECT_EQ(edges.seen, sim::trace::uart_character_edges('$', start, 16 * 312, 1));
}

// A low glitch shorter than half a bit is no start bit: the receiver looks again from the
// start bit's middle on and takes the character that follows, even one that began while it
// was still deciding.
TEST_F(Usart, ReceiverSkipsAGlitchAndTakesTheNextCharacter) {
    constexpr sim::Cycles bit = 16 * 312;
    board.pioa().drive(PA_RXD0, 0);
    run_for(bit / 4);
    board.pioa().drive(PA_RXD0, PA_RXD0);
    run_for(bit / 2);
    arrive('K');
    EXPECT_EQ(usart.received(), 1u);
    EXPECT_EQ(status() & (US_CSR_RXRDY | US_CSR_FRAME), US_CSR_RXRDY);
    EXPECT_EQ(board.bus().read32(rhr), uint32_t{'K'});
}
