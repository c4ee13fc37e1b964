// The USARTs' PDC channels against hand-worked cases: a ring of two buffers that the reader
// re-arms, the next buffer taking over when the current one is done, characters left in US_RHR
// while both counters are 0, the transmit channel, and the bus cycles each transfer takes.
#include "board/AT91SAM7X256.h"
#include "sim/core/system_memory.h"
#include "sim/host/host_board.h"
#include "sim/parts/uart_line.h"
#include "tests/sim/support/usart_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr uint32_t ram = 0x00200000;
constexpr uint32_t buffer_a = ram + 0x100, buffer_b = ram + 0x200;
// 9600 baud at CD 312: a bit is 4992 cycles; the receiver takes the character at the middle of
// its stop bit, 9.5 bits after the start bit's falling edge.
constexpr sim::Cycles bit = 16 * 312;
constexpr sim::Cycles taken_after = 9 * bit + bit / 2;

struct Ram final : sim::SystemMemory {
    std::array<uint8_t, 1024> bytes{};
    bool write8(uint32_t address, uint8_t value) override {
        if (address - ram >= bytes.size()) return false;
        bytes[address - ram] = value;
        return true;
    }
    std::optional<uint8_t> read8(uint32_t address) const override {
        if (address - ram >= bytes.size()) return std::nullopt;
        return bytes[address - ram];
    }
    std::string at(uint32_t address, size_t n) const {
        return std::string(bytes.begin() + (address - ram), bytes.begin() + (address - ram + n));
    }
};

class Pdc : public testing::Test {
  protected:
    Pdc() {
        board.context().set_memory(&memory);
        sim::test::usart0_init(host, 312);
        board.set_log([this](const sim::Event& e) { log.push_back(sim::to_text(e)); });
    }
    uint32_t reg(uint32_t offset) { return board.bus().read32(USART0_BASE + offset); }
    void set(uint32_t offset, uint32_t value) { board.bus().write32(USART0_BASE + offset, value); }
    // Sends c and runs to the end of its stop bit.
    void arrive(char c) { board.scheduler().advance_to(line.send(static_cast<uint8_t>(c))); }
    void arrive(const std::string& text) {
        for (char c : text)
            arrive(c);
    }
    void arm_receive(uint32_t rpr, uint32_t rcr, uint32_t rnpr, uint32_t rncr) {
        set(PERIPH_RPR, rpr);
        set(PERIPH_RCR, rcr);
        set(PERIPH_RNPR, rnpr);
        set(PERIPH_RNCR, rncr);
        set(PERIPH_PTCR, PERIPH_PTCR_RXTEN);
    }
    uint32_t pdc_status() {
        return reg(US_CSR) & (US_CSR_ENDRX | US_CSR_RXBUFF | US_CSR_ENDTX | US_CSR_TXBUFE);
    }

    sim::HostBoard host;
    sim::Board& board = host.models();
    Ram memory;
    sim::UartLine line{board.context(), board.pioa(), PA_RXD0, 9600};
    std::vector<std::string> log;
};

TEST_F(Pdc, TwoBufferRingWrapsWhenTheReaderReArmsTheNext) {
    arm_receive(buffer_a, 2, buffer_b, 2);
    EXPECT_EQ(reg(PERIPH_PTSR), PERIPH_PTSR_RXTEN);
    struct Step {
        char c;
        uint32_t rpr, rcr, rncr, status;
        bool rearm; // the reader hands the buffer just done back as the next one
    };
    const Step steps[] = {
        {'a', buffer_a + 1, 1, 2, 0, false}, {'b', buffer_b, 2, 0, US_CSR_ENDRX, true},
        {'c', buffer_b + 1, 1, 2, 0, false}, {'d', buffer_a, 2, 0, US_CSR_ENDRX, true},
        {'e', buffer_a + 1, 1, 2, 0, false},
    };
    for (const Step& s : steps) {
        arrive(s.c);
        EXPECT_EQ(reg(PERIPH_RPR), s.rpr) << s.c;
        EXPECT_EQ(reg(PERIPH_RCR), s.rcr) << s.c;
        EXPECT_EQ(reg(PERIPH_RNCR), s.rncr) << s.c;
        EXPECT_EQ(pdc_status(), s.status | US_CSR_TXBUFE) << s.c;
        EXPECT_EQ(reg(US_CSR) & US_CSR_RXRDY, 0u) << s.c << " went to memory, not US_RHR";
        if (s.rearm) {
            set(PERIPH_RNPR, s.rpr == buffer_b ? buffer_a : buffer_b);
            set(PERIPH_RNCR, 2);
            EXPECT_EQ(pdc_status(), US_CSR_TXBUFE) << "a counter write clears ENDRX";
        }
    }
    EXPECT_EQ(memory.at(buffer_a, 2), "eb");
    EXPECT_EQ(memory.at(buffer_b, 2), "cd");
    EXPECT_EQ(board.context().bus_taken(), 5 * sim::Pdc::receive_bus_cycles);
    EXPECT_EQ(std::count(log.begin(), log.end(),
                         "USART0: DMA receive buffer done; the next one (2 characters) follows"),
              2);
}

TEST_F(Pdc, StoresEachCharacterAtTheCycleTheReceiverTakesIt) {
    arm_receive(buffer_a, 4, buffer_b, 0);
    const sim::Cycles start = board.scheduler().now();
    line.send('x');
    board.scheduler().advance_to(start + taken_after - 1);
    EXPECT_EQ(reg(PERIPH_RCR), 4u);
    EXPECT_EQ(board.context().bus_taken(), 0u);
    board.scheduler().advance_to(start + taken_after);
    EXPECT_EQ(reg(PERIPH_RCR), 3u);
    EXPECT_EQ(memory.at(buffer_a, 1), "x");
    EXPECT_EQ(board.context().bus_taken(), sim::Pdc::receive_bus_cycles);
}

TEST_F(Pdc, BothCountersAtZeroLeaveTheCharacterInRhr) {
    arm_receive(buffer_a, 1, buffer_b, 0);
    arrive("pq");
    EXPECT_EQ(memory.at(buffer_a, 1), "p");
    EXPECT_EQ(pdc_status(), US_CSR_ENDRX | US_CSR_RXBUFF | US_CSR_TXBUFE);
    EXPECT_EQ(reg(US_CSR) & (US_CSR_RXRDY | US_CSR_OVRE), US_CSR_RXRDY) << "q waits in US_RHR";
    arrive('r');
    EXPECT_EQ(reg(US_CSR) & (US_CSR_RXRDY | US_CSR_OVRE), US_CSR_RXRDY | US_CSR_OVRE)
        << "r overran q, as without the channel";
    // A buffer given now takes the waiting character at once.
    set(PERIPH_RCR, 3);
    EXPECT_EQ(reg(US_CSR) & US_CSR_RXRDY, 0u);
    EXPECT_EQ(memory.at(buffer_a + 1, 1), "r");
    EXPECT_EQ(reg(PERIPH_RCR), 2u);
    EXPECT_EQ(log, (std::vector<std::string>{
                       "USART0: DMA receive buffers done, no next one: the channel waits",
                       "USART0: characters lost to overrun: 1"}));
}

TEST_F(Pdc, ReceiveChannelOffLeavesCharactersToFirmware) {
    arm_receive(buffer_a, 4, buffer_b, 4);
    set(PERIPH_PTCR, PERIPH_PTCR_RXTDIS);
    EXPECT_EQ(reg(PERIPH_PTSR), 0u);
    arrive('z');
    EXPECT_EQ(sim::test::getkey(host), 'z');
    EXPECT_EQ(reg(PERIPH_RCR), 4u);
}

TEST_F(Pdc, TransmitChannelSendsTheCurrentThenTheNextBuffer) {
    memory.write8(buffer_a, 'H');
    memory.write8(buffer_a + 1, 'i');
    memory.write8(buffer_b, '!');
    set(PERIPH_TPR, buffer_a);
    set(PERIPH_TCR, 2);
    set(PERIPH_TNPR, buffer_b);
    set(PERIPH_TNCR, 1);
    EXPECT_EQ(pdc_status(), US_CSR_RXBUFF);
    set(PERIPH_PTCR, PERIPH_PTCR_TXTEN);
    // 'H' goes to the shift register, 'i' to US_THR at once; '!' when 'H' is out.
    EXPECT_EQ(reg(PERIPH_TPR), buffer_b);
    EXPECT_EQ(reg(PERIPH_TCR), 1u);
    board.scheduler().advance_to(board.scheduler().now() + 3 * 10 * bit);
    EXPECT_EQ(board.usart0().transmitted(), "Hi!");
    EXPECT_EQ(pdc_status(), US_CSR_ENDTX | US_CSR_TXBUFE | US_CSR_RXBUFF);
    EXPECT_EQ(board.context().bus_taken(), 3 * sim::Pdc::transmit_bus_cycles);
}

TEST_F(Pdc, ReceiveIntoMemoryThatIsNotThereHaltsTheBoard) {
    arm_receive(0x00500000, 1, 0, 0);
    arrive('x');
    ASSERT_TRUE(board.halt_reason());
    EXPECT_NE(board.halt_reason()->find("DMA receive write to 0x00500000"), std::string::npos)
        << *board.halt_reason();
}

} // namespace
