// Models of the system controller's small peripherals: watchdog, reset controller, flash
// mode register, interrupt controller.
#include "board/AT91SAM7X256.h"
#include "sim/board/board.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class SystemController : public testing::Test {
  protected:
    SystemController() {
        board.set_log([this](const sim::Event& e) { log.push_back(sim::to_text(e)); });
    }
    void run_to(sim::Cycles t) { board.scheduler().advance_to(t); }
    sim::Cycles now() const { return board.scheduler().now(); }

    sim::Board board;
    std::vector<std::string> log;
};

// WDV 0x100 ticks of slow clock / 128: one second, 32768 cycles at the slow clock.
constexpr uint32_t one_second_watchdog = 0x0FFF2100; // WDD 0xFFF, WDRSTEN, WDV 0x100

TEST_F(SystemController, WatchdogLeftOnResetsAfterWdv) {
    const sim::Cycles expiry = 0xFFF * 128; // at the slow clock, about 16 s
    run_to(expiry - 1);
    EXPECT_FALSE(board.halt_reason());
    run_to(expiry);
    ASSERT_TRUE(board.halt_reason());
    EXPECT_EQ(*board.halt_reason(), "watchdog reset");
}

TEST_F(SystemController, WatchdogModeTakesOneWriteOnly) {
    board.bus().write32(WDTC_WDMR, WDTC_WDMR_WDDIS);
    board.bus().write32(WDTC_WDMR, one_second_watchdog);
    EXPECT_EQ(board.bus().read32(WDTC_WDMR), WDTC_WDMR_WDDIS);
    EXPECT_FALSE(board.scheduler().next_due()) << "no watchdog event once it is off";
    EXPECT_EQ(log,
              (std::vector<std::string>{
                  "WDT: watchdog off",
                  "WDT: WDTC_WDMR written again after reset; ignored (it accepts one write)"}));
}

TEST_F(SystemController, WatchdogRestartNeedsTheKey) {
    board.bus().write32(WDTC_WDMR, one_second_watchdog);
    run_to(20000);
    board.bus().write32(WDTC_WDCR, 0x00000001); // no key: ignored
    board.bus().write32(WDTC_WDCR, 0xA5000001);
    run_to(20000 + 32767);
    EXPECT_FALSE(board.halt_reason());
    run_to(20000 + 32768);
    EXPECT_TRUE(board.halt_reason());
    EXPECT_EQ(log[1], "WDT: WDTC_WDCR written without its key; ignored");
}

TEST_F(SystemController, EarlyWatchdogRestartResets) {
    board.bus().write32(WDTC_WDMR, 0x00802100); // WDD 0x080: restart only in the last half
    run_to(1000);
    board.bus().write32(WDTC_WDCR, 0xA5000001);
    ASSERT_TRUE(board.halt_reason());
    EXPECT_EQ(board.bus().read32(WDTC_WDSR), 0x2u) << "WDERR";
}

TEST_F(SystemController, WatchdogKeepsTimeAcrossClocks) {
    board.bus().write32(WDTC_WDMR, one_second_watchdog);
    for (auto [addr, value] :
         {std::pair{CKGR_MOR, 0x601u}, {CKGR_PLLR, 0x191C05u}, {PMC_MCKR, 0x07u}}) {
        board.bus().write32(addr, value);
        run_to(now() + 100);
    }
    ASSERT_EQ(board.mck_hz(), 47923200u);
    while (!board.halt_reason())
        run_to(*board.scheduler().next_due());
    EXPECT_NEAR(board.seconds(), 1.0, 1e-6);
}

TEST_F(SystemController, ResetControllerChecksItsKey) {
    board.bus().write32(RSTC_MR, 0x00000401);
    EXPECT_EQ(board.bus().read32(RSTC_MR), 0u);
    EXPECT_EQ(log.back(), "RSTC: RSTC_MR written without its key; ignored");
    board.bus().write32(RSTC_MR, 0xA5000401);
    EXPECT_EQ(board.bus().read32(RSTC_MR), 0x401u);
    EXPECT_EQ(board.bus().read32(RSTC_SR), 1u << 16) << "power-up reset, NRST high";
    EXPECT_FALSE(board.halt_reason());
}

TEST_F(SystemController, ResetControlAsksForTheResetsItNames) {
    constexpr uint32_t cpu = sim::DeviceContext::reset_processor,
                       peripherals = sim::DeviceContext::reset_peripherals;
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0xA5000001, cpu},
        {0xA5000004, peripherals},
        {0xA5000005, cpu | peripherals},
        {0xA5000008, cpu | peripherals}, // NRST resets the chip
        {0x00000005, 0},                 // no key
    };
    for (auto [cr, resets] : cases) {
        board.bus().write32(RSTC_CR, cr);
        EXPECT_EQ(board.context().take_reset_request(), resets) << std::hex << cr;
    }
    EXPECT_FALSE(board.halt_reason());
}

TEST_F(SystemController, FlashModeRegisterSetsTheWaitStates) {
    EXPECT_EQ(board.flash_wait_states(), 0u);
    board.bus().write32(MC_FMR, 0x320100);
    EXPECT_EQ(board.flash_wait_states(), 1u);
    EXPECT_EQ(board.bus().read32(MC_FMR), 0x320100u);
    EXPECT_EQ(board.bus().read32(MC_FSR) & 1u, 1u) << "FRDY";
    board.reset_peripherals();
    EXPECT_EQ(board.flash_wait_states(), 0u) << "a reset clears FWS";
}

TEST_F(SystemController, AicHasNoVectorAndKeepsSetUp) {
    auto& bus = board.bus();
    bus.write32(AIC_SMR0 + 4 * 6, 0x27);
    bus.write32(AIC_SVR0 + 4 * 6, 0x00101234);
    bus.write32(AIC_IECR, 0x41);
    bus.write32(AIC_IDCR, 0x01);
    EXPECT_EQ(bus.read32(AIC_SMR0 + 4 * 6), 0x27u);
    EXPECT_EQ(bus.read32(AIC_SVR0 + 4 * 6), 0x00101234u);
    EXPECT_EQ(bus.read32(AIC_IMR), 0x40u);
    EXPECT_EQ(bus.read32(AIC_IVR), 0u);
    EXPECT_EQ(bus.read32(AIC_FVR), 0u);
    EXPECT_EQ(bus.read32(AIC_IPR), 0u);
}

} // namespace
