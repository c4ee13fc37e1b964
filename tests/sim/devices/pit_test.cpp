// The periodic interval timer against hand-worked cases: CPIV one step per 16 master-clock
// cycles from the enable on, PICNT and PITS at each wrap after PIV, the image read without
// effect, the value read clearing, a cleared PITEN stopping at the period's end.
#include "board/AT91SAM7X256.h"
#include "sim/host/host_board.h"

#include <gtest/gtest.h>

namespace {

class Pit : public testing::Test {
  protected:
    uint32_t read(uint32_t addr) { return board.bus().read32(addr); }
    void at(sim::Cycles since_enable) { board.scheduler().advance_to(enabled_at + since_enable); }
    void enable(uint32_t piv) {
        enabled_at = board.scheduler().now();
        board.bus().write32(PIT_MR, PIT_MR_PITEN | piv);
    }
    static uint32_t value(uint32_t picnt, uint32_t cpiv) {
        return picnt << PIT_PIVR_PICNT_SHIFT | cpiv;
    }

    sim::HostBoard host;
    sim::Board& board = host.models();
    sim::Cycles enabled_at = 0;
};

TEST_F(Pit, CountsFromResetStateOnlyOnceEnabled) {
    EXPECT_EQ(read(PIT_MR), PIT_MR_PIV_MASK);
    board.scheduler().advance_to(1000);
    EXPECT_EQ(read(PIT_PIIR), 0u);
    EXPECT_EQ(read(PIT_SR), 0u);
}

// PIV 9: a period is 10 steps of 16 cycles, 160 cycles.
TEST_F(Pit, CounterAndPicntAcrossThePeriod) {
    board.scheduler().advance_to(1000);
    enable(9);
    struct Case {
        sim::Cycles cycle; // since the enable
        uint32_t image;    // PIT_PIIR
        uint32_t status;   // PIT_SR
    };
    const Case cases[] = {
        {0, value(0, 0), 0},
        {15, value(0, 0), 0},
        {16, value(0, 1), 0},
        {159, value(0, 9), 0},
        {160, value(1, 0), PIT_SR_PITS},
        {161, value(1, 0), PIT_SR_PITS},
        {176, value(1, 1), PIT_SR_PITS},
        {479, value(2, 9), PIT_SR_PITS},
        {480, value(3, 0), PIT_SR_PITS},
    };
    for (const Case& c : cases) {
        at(c.cycle);
        EXPECT_EQ(read(PIT_PIIR), c.image) << "cycle " << c.cycle;
        EXPECT_EQ(read(PIT_SR), c.status) << "cycle " << c.cycle;
    }
    // The value register reads the same, then clears PICNT and PITS; CPIV runs on.
    at(500);
    EXPECT_EQ(read(PIT_PIVR), value(3, 1));
    EXPECT_EQ(read(PIT_PIIR), value(0, 1));
    EXPECT_EQ(read(PIT_SR), 0u);
    at(640);
    EXPECT_EQ(read(PIT_PIVR), value(1, 0));
}

TEST_F(Pit, PicntWrapsAtTwelveBits) {
    enable(0); // a period of one step
    at(4096 * 16);
    EXPECT_EQ(read(PIT_PIIR), value(0, 0));
    EXPECT_EQ(read(PIT_SR), PIT_SR_PITS);
    at(4097 * 16);
    EXPECT_EQ(read(PIT_PIIR), value(1, 0));
}

TEST_F(Pit, ClearedEnableStopsAtTheEndOfThePeriod) {
    enable(9);
    at(50);
    board.bus().write32(PIT_MR, 9);
    at(159);
    EXPECT_EQ(read(PIT_PIIR), value(0, 9)) << "the period in progress runs to its end";
    at(160);
    EXPECT_EQ(read(PIT_PIIR), value(1, 0));
    at(400);
    EXPECT_EQ(read(PIT_PIIR), value(1, 0)) << "and stops there";
}

TEST_F(Pit, PivBelowTheCountPassesByToTheTwentyBitWrap) {
    enable(99);
    at(50 * 16);
    board.bus().write32(PIT_MR, PIT_MR_PITEN | 9);
    at(1048576 * 16 - 1);
    EXPECT_EQ(read(PIT_PIIR), value(0, PIT_PIVR_CPIV_MASK));
    at(1048576 * 16);
    EXPECT_EQ(read(PIT_PIIR), value(0, 0)) << "the 20-bit wrap counts nothing";
    at(1048576 * 16 + 160);
    EXPECT_EQ(read(PIT_PIIR), value(1, 0));
}

} // namespace
