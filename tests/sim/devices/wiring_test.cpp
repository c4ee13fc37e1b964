// The peripheral models with nothing but a device context and the wiring a test gives them:
// the PMC's clock subscriptions, the USART's pins through the PIO it is wired to.
#include "sim/core/device_context.h"
#include "sim/devices/pio.h"
#include "sim/devices/pmc.h"
#include "sim/devices/usart.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using sim::Pmc;
using sim::Usart;

// The start-up's clock sequence: oscillator, PLL (x 26 / 5), prescaler 2, PLL.
void start_clocks(sim::DeviceContext& context, Pmc& pmc) {
    auto settle = [&] {
        while (auto due = context.scheduler().next_due())
            context.scheduler().advance_to(*due);
    };
    pmc.write32(CKGR_MOR - PMC_BASE, 0x601);
    settle();
    pmc.write32(CKGR_PLLR - PMC_BASE, 0x191C05);
    settle();
    pmc.write32(PMC_MCKR - PMC_BASE, 0x04);
    settle();
    pmc.write32(PMC_MCKR - PMC_BASE, 0x07);
    settle();
}

TEST(PmcSubscribers, HearClockChangesInTheirOrder) {
    sim::DeviceContext context;
    Pmc pmc(context);
    std::vector<std::string> heard;
    pmc.on_master_clock([&](uint64_t hz) { heard.push_back("first " + std::to_string(hz)); });
    pmc.on_master_clock([&](uint64_t hz) { heard.push_back("second " + std::to_string(hz)); });
    start_clocks(context, pmc);
    EXPECT_EQ(heard, (std::vector<std::string>{"first 16384", "second 16384", "first 47923200",
                                               "second 47923200"}));
}

TEST(PmcSubscribers, HearGatesOnlyWhenTheyChange) {
    sim::DeviceContext context;
    Pmc pmc(context);
    std::vector<uint32_t> heard;
    pmc.on_peripheral_clocks([&](uint32_t pcsr) { heard.push_back(pcsr); });
    pmc.write32(PMC_PCER - PMC_BASE, 1u << 6);
    pmc.write32(PMC_PCER - PMC_BASE, 1u << 6);
    pmc.write32(PMC_PCER - PMC_BASE, 1u << 2);
    pmc.write32(PMC_PCDR - PMC_BASE, 1u << 6);
    EXPECT_EQ(heard, (std::vector<uint32_t>{0x40, 0x44, 0x04}));
}

class UsartOnItsPort : public testing::Test {
  protected:
    static constexpr uint32_t rxd = 1u << 3, txd = 1u << 4; // any pins the test wires
    UsartOnItsPort() {
        usart.set_clock(true);
        usart.write32(US_BRGR, 26);
        usart.write32(US_CR, US_CR_RXEN | US_CR_TXEN);
    }
    void give_pins_to(uint32_t pins, bool peripheral_b) {
        port.write32(PIO_PDR, pins);
        port.write32(peripheral_b ? PIO_BSR : PIO_ASR, pins);
    }

    sim::DeviceContext context;
    sim::Pio port{context, "PIOX"};
    Usart usart{context, "USARTX", port, rxd, txd};
};

TEST_F(UsartOnItsPort, ListensOnlyWhileGivenRxd) {
    EXPECT_FALSE(usart.rx_listening()) << "the PIO holds the pin after reset";
    give_pins_to(rxd, true);
    EXPECT_FALSE(usart.rx_listening()) << "peripheral B has the pin";
    give_pins_to(rxd, false);
    EXPECT_TRUE(usart.rx_listening());
    port.write32(PIO_PER, rxd);
    EXPECT_FALSE(usart.rx_listening()) << "the PIO took the pin back";
}

TEST_F(UsartOnItsPort, SendsOnTxdOnlyWhenThePinIsGivenAway) {
    give_pins_to(rxd, false);
    usart.write32(US_THR, 'a');
    context.scheduler().advance_to(context.now() + 2 * usart.char_cycles());
    give_pins_to(txd, false);
    usart.write32(US_THR, 'b');
    context.scheduler().advance_to(context.now() + 2 * usart.char_cycles());
    EXPECT_EQ(usart.transmitted(), "b");
}

TEST_F(UsartOnItsPort, ReportsToTheContextsLogAsAValue) {
    std::vector<sim::Event> log;
    context.set_log([&](const sim::Event& e) { log.push_back(e); });
    give_pins_to(rxd, false);
    usart.write32(US_CR, US_CR_RXDIS);
    usart.write32(US_BRGR, 0);
    usart.write32(US_CR, US_CR_RXEN);
    EXPECT_EQ(log, (std::vector<sim::Event>{{"USARTX", sim::EventWhat::receiver_enabled_no_baud}}));
}

} // namespace
