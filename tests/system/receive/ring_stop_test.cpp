// The image with the DMA ring when a receiver sends while the firmware shows its splash line
// (two and a half seconds without a look at the ring): the channel fills both buffers and
// stops, the receiver overruns; the firmware counts the overrun as one, starts the channel over
// the oldest buffer, where the character waiting in US_RHR overwrites the oldest one (a second
// count), and goes on to show the receiver's fixes.
#include "tests/system/support/system_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace {

TEST(RingStop, SplashOverrunIsCountedAndReceptionGoesOn) {
    SKIP_WITHOUT_FIRMWARE();
    if (!std::filesystem::is_regular_file(GPS_DMA_FIRMWARE_ELF))
        GTEST_SKIP() << "no DMA image at " << GPS_DMA_FIRMWARE_ELF;
    sim::Machine machine(GPS_DMA_FIRMWARE_ELF);
    std::vector<std::string> log;
    machine.subscribe_log([&](const sim::Event& e) { log.push_back(sim::to_text(e)); });
    // The ring runs from the first usart0_init() on, before the LCD's set-up and the splash.
    ASSERT_EQ(machine.run_to("tftlcd_init()", 1).end, sim::RunResult::End::reached);
    const std::vector<uint8_t> bytes = system_test::sample("sample-1hz.nmea");
    {
        const std::unique_ptr<sim::LiveUart> line = machine.serial("USART0").live_line();
        line->arrived(std::span(bytes).first(600));
        // What the ring kept holds fewer than a batch: the firmware then waits for more.
        const sim::RunResult r = machine.run_for(5);
        ASSERT_EQ(r.end, sim::RunResult::End::waits_for_ever) << r.reason;
    }
    EXPECT_EQ(machine.read32(machine.symbol("gps_rx_overflows")), 2u);
    EXPECT_NE(std::find(log.begin(), log.end(),
                        "USART0: DMA receive buffers done, no next one: the channel waits"),
              log.end());
    machine.connect_nmea(bytes, sim::Pace::line);
    ASSERT_EQ(machine.run_for(5).end, sim::RunResult::End::time_limit);
    EXPECT_EQ(machine.screen_text()[3].substr(0, 7), "$GPRMC,") << screen_dump(machine);
    EXPECT_EQ(machine.read32(machine.symbol("gps_rx_overflows")), 2u);
}

} // namespace
