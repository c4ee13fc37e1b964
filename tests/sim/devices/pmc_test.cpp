// PMC/CKGR model: status bits after the programmed slow-clock counts, the master clock through
// the firmware's start-up sequence, and the peripheral clock gates.
#include "board/AT91SAM7X256.h"
#include "sim/board/board.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Pmc : public testing::Test {
  protected:
    Pmc() {
        board.set_log([this](const sim::Event& e) { log.push_back(sim::to_text(e)); });
    }
    bool status(uint32_t bit) { return (board.bus().read32(PMC_SR) & bit) != 0; }
    void run_to(sim::Cycles t) { board.scheduler().advance_to(t); }
    sim::Cycles now() const { return board.scheduler().now(); }
    // Writes, then checks that `bit` comes `cycles` master-clock cycles later.
    void expect_status_after(uint32_t addr, uint32_t value, uint32_t bit, sim::Cycles cycles) {
        board.bus().write32(addr, value);
        sim::Cycles start = now();
        run_to(start + cycles - 1);
        EXPECT_FALSE(status(bit)) << "one cycle early after writing " << sim::hex32(addr);
        run_to(start + cycles);
        EXPECT_TRUE(status(bit)) << "after writing " << sim::hex32(addr);
    }

    sim::Board board;
    std::vector<std::string> log;
};

TEST_F(Pmc, ResetStateRunsFromTheSlowClock) {
    EXPECT_EQ(board.mck_hz(), 32768u);
    EXPECT_EQ(board.bus().read32(PMC_SR), PMC_SR_MCKRDY);
    EXPECT_EQ(board.bus().read32(PMC_MCKR), 0u);
    EXPECT_EQ(board.bus().read32(CKGR_PLLR), 0x3F00u);
    EXPECT_EQ(board.bus().read32(PMC_SCSR), 1u);
    EXPECT_EQ(board.bus().read32(PMC_PCSR), 0u);
}

TEST_F(Pmc, FirmwareStartUpRaisesTheMasterClockTo47923200Hz) {
    // At the slow clock one slow-clock cycle is one master-clock cycle.
    expect_status_after(CKGR_MOR, 0x601, PMC_SR_MOSCS, 6 * 8);
    EXPECT_EQ(board.bus().read32(CKGR_MCFR), (1u << 16) | 9000u) << "MAINRDY, MAINF";
    expect_status_after(CKGR_PLLR, 0x191C05, PMC_SR_LOCK, 28);
    EXPECT_EQ(board.pmc().pll_hz(), 95846400u);
    board.bus().write32(PMC_MCKR, 0x04);
    EXPECT_FALSE(status(PMC_SR_MCKRDY)) << "drops on the write";
    run_to(now() + 2);
    EXPECT_TRUE(status(PMC_SR_MCKRDY));
    EXPECT_EQ(board.mck_hz(), 16384u);
    // Two slow-clock cycles at 16384 Hz are one master-clock cycle.
    expect_status_after(PMC_MCKR, 0x07, PMC_SR_MCKRDY, 1);
    EXPECT_EQ(board.mck_hz(), 47923200u);
    EXPECT_EQ(board.bus().read32(PMC_MCKR), 0x07u);
    EXPECT_EQ(log, (std::vector<std::string>{"PMC: main oscillator stable",
                                             "PMC: PLL locked at 95846400 Hz",
                                             "PMC: master clock 16384 Hz from the slow clock",
                                             "PMC: master clock 47923200 Hz from the PLL"}));
}

TEST_F(Pmc, EmulatedSecondsIntegrateAcrossClockChanges) {
    board.bus().write32(CKGR_MOR, 0x601);
    run_to(32768); // one second at the slow clock
    board.bus().write32(CKGR_PLLR, 0x191C05);
    run_to(now() + 28);
    board.bus().write32(PMC_MCKR, 0x07);
    run_to(now() + 2);
    ASSERT_EQ(board.mck_hz(), 47923200u);
    double at_switch = (32768.0 + 28 + 2) / 32768;
    EXPECT_DOUBLE_EQ(board.seconds(), at_switch);
    EXPECT_DOUBLE_EQ(board.clock().seconds_at(now() + 47923200 / 2), at_switch + 0.5);
    EXPECT_EQ(board.clock().cycles_after_seconds(0.25), now() + 47923200 / 4);
    // Slow-clock counts at the fast clock: 28 slow cycles = 28 * 47923200 / 32768, rounded up.
    EXPECT_EQ(board.clock().slow_clock_cycles(28), 40950u);
}

TEST_F(Pmc, SwitchToAStoppedSourceWaitsForItAndIsReported) {
    board.bus().write32(CKGR_MOR, 0x601);
    board.bus().write32(PMC_MCKR, 0x03); // PLL, not started yet
    EXPECT_EQ(log.back(), "PMC: master clock switched to the PLL, which is not running; "
                          "MCKRDY waits for it");
    run_to(1000);
    EXPECT_FALSE(status(PMC_SR_MCKRDY));
    EXPECT_EQ(board.mck_hz(), 32768u);
    board.bus().write32(CKGR_PLLR, 0x191C05);
    run_to(now() + 28 + 2);
    EXPECT_TRUE(status(PMC_SR_MCKRDY));
    EXPECT_EQ(board.mck_hz(), 95846400u);
}

TEST_F(Pmc, PllWithDivOrMulZeroNeverLocks) {
    board.bus().write32(CKGR_MOR, 0x601);
    run_to(48);
    for (uint32_t pllr : {0x00191C00u, 0x00001C05u}) {
        board.bus().write32(CKGR_PLLR, pllr);
        run_to(now() + 1000);
        EXPECT_FALSE(status(PMC_SR_LOCK)) << sim::hex32(pllr);
        EXPECT_EQ(board.pmc().pll_hz(), 0u);
    }
}

TEST_F(Pmc, PeripheralClockGatesActOnOneBitsOnly) {
    auto& bus = board.bus();
    bus.write32(PMC_PCER, 0x0000000C);
    bus.write32(PMC_PCER, 0x00000040);
    EXPECT_EQ(bus.read32(PMC_PCSR), 0x4Cu);
    bus.write32(PMC_PCDR, 0x00000008);
    EXPECT_EQ(bus.read32(PMC_PCSR), 0x44u);
    bus.write32(PMC_PCER, 0x00000003);
    EXPECT_EQ(bus.read32(PMC_PCSR), 0x44u) << "FIQ and SYSC have no gate";
    EXPECT_TRUE(board.pmc().peripheral_clock(ID_US0));
    EXPECT_FALSE(board.pmc().peripheral_clock(ID_PIOB));
}

} // namespace
