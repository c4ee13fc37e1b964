// USART model: character timing from CD, the transmitter's two registers, the conditions under
// which the receiver takes a character from its line, bit sampling from wherever it starts
// listening, overrun and the receiver reset.
#include "sim/host/host_board.h"
#include "sim/parts/uart_line.h"
#include "tests/sim/support/usart_setup.h"

#include <gtest/gtest.h>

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
    sim::Board& board = host.board();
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

TEST_F(Usart, TransmitterSendsNothingWithoutBaudClockTxdPinOrEnable) {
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
        sim::Board& b = fresh.board();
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

TEST_P(Receiver, TakesACharacterOnlyWhenClockedEnabledAndGivenThePin) {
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
    testing::Values(
        ReceiveCase{"SetUpAsTheFirmwareDoes", {}, true},
        ReceiveCase{"PeripheralClockOff", {{PMC_PCDR, 1u << ID_US0}}, false},
        ReceiveCase{"ReceiverDisabled", {{cr, US_CR_RXDIS}}, false},
        ReceiveCase{"ReceiverResetAndNotReenabled", {{cr, US_CR_RSTRX}}, false},
        ReceiveCase{"ReceiverResetAndReenabled", {{cr, US_CR_RSTRX}, {cr, US_CR_RXEN}}, true},
        ReceiveCase{"EnableAndDisableTogether", {{cr, US_CR_RXEN | US_CR_RXDIS}}, false},
        ReceiveCase{"CdZero", {{USART0_BASE + US_BRGR, 0}}, false},
        ReceiveCase{"RxdKeptByThePio", {{PIOA_PER, PA_RXD0}}, false},
        ReceiveCase{"RxdOnPeripheralB", {{PIOA_BSR, PA_RXD0}}, false},
        ReceiveCase{"OnlyTxdTakenBack", {{PIOA_PER, PA_TXD0}}, true}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(Usart, HoldingRegisterKeepsTheNewestCharacterAndFlagsOverrun) {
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

TEST_F(Usart, StatusReadTellsTheSenderOnlyWhenTheReceiverWaitsEmpty) {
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
