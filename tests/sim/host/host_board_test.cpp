// The host harness: the firmware's polls skip to the next device event, and a poll that
// nothing can end is an error.
#include "board/AT91SAM7X256.h"
#include "sim/host/host_board.h"
#include "tests/sim/support/error_text.h"

#include <gtest/gtest.h>

namespace {

using sim::test::error_text;

void wait_for(sim::BusPort& bus, uint32_t addr, uint32_t mask) {
    while ((bus.read32(addr) & mask) != mask) {
    }
}

TEST(HostBoard, StartsAsTheFirmwaresStartUpLeavesTheBoard) {
    sim::HostBoard host;
    EXPECT_EQ(host.models().mck_hz(), 47923200u);
    EXPECT_EQ(host.models().flash_wait_states(), 1u);
    EXPECT_FALSE(host.models().watchdog().enabled());
    EXPECT_FALSE(host.models().scheduler().next_due()) << "nothing left pending";
}

TEST(HostBoard, PollSkipsToTheEventThatEndsIt) {
    sim::HostBoard host(sim::HostBoard::Start::reset);
    host.write32(CKGR_MOR, 0x601);
    wait_for(host, PMC_SR, PMC_SR_MOSCS);
    EXPECT_EQ(host.models().scheduler().now(), 48u) << "OSCOUNT 6 x 8 slow-clock cycles";
}

TEST(HostBoard, PollThatNothingCanEndIsAnError) {
    sim::HostBoard host;
    EXPECT_EQ(error_text([&] { wait_for(host, USART1_BASE + US_CSR, US_CSR_RXRDY); }),
              "firmware waits for ever: USART1 US_CSR (0xFFFC4014) stays 0x00001800 and no event "
              "is due")
        << "RXBUFF and TXBUFE: the DMA channels' counters are 0";
}

TEST(HostBoard, PollThatOutlastsTheWatchdogEndsWithItsReset) {
    sim::HostBoard host(sim::HostBoard::Start::reset);
    EXPECT_EQ(error_text([&] { wait_for(host, PMC_SR, PMC_SR_LOCK); }), "watchdog reset");
    EXPECT_NEAR(host.models().seconds(), 0xFFF * 128 / 32768.0, 1e-9);
}

} // namespace
