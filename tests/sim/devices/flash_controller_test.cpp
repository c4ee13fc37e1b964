// The embedded flash controller as a programmer drives it: words into the page latch, commands
// through MC_FCR with the key, MC_FSR polled for FRDY and read for the errors and the
// non-volatile bits.
#include "board/AT91SAM7X256.h"
#include "sim/board/board.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using sim::FlashController;

constexpr uint32_t fmcn_48 = 48u << MC_FMR_FMCN_SHIFT; // 48 cycles: a microsecond at 48 MHz

uint32_t command(uint32_t fcmd, uint32_t page) {
    return MC_FCR_KEY | (page << MC_FCR_PAGEN_SHIFT) | fcmd;
}

class Flash : public testing::Test {
  protected:
    Flash() {
        board.set_log([this](const sim::Event& e) { log.push_back(sim::to_text(e)); });
        board.bus().write32(MC_FMR, fmcn_48);
    }
    FlashController& flash() { return board.mc().flash(); }
    uint32_t status() { return board.bus().read32(MC_FSR); }
    uint32_t word_at(uint32_t offset) {
        const auto b = flash().bytes().subspan(offset, 4);
        return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    // Issues a command and lets its programming time pass.
    void run(uint32_t fcr) {
        board.bus().write32(MC_FCR, fcr);
        wait();
    }
    void wait() {
        while (!flash().ready())
            board.scheduler().advance_to(*board.scheduler().next_due());
    }
    void fill_latch(uint32_t first) {
        for (uint32_t w = 0; w < FlashController::page_size / 4; ++w)
            flash().latch_write(4 * w, first + w, 32);
    }

    sim::Board board;
    std::vector<std::string> log;
};

TEST_F(Flash, WritePageLandsWhenFrdyRisesAfterItsTime) {
    fill_latch(0x11110000);
    board.bus().write32(MC_FCR, command(MC_FCR_FCMD_WP, 3));
    EXPECT_EQ(status() & MC_FSR_FRDY, 0u);
    EXPECT_EQ(word_at(3 * 256), 0xFFFFFFFFu) << "a read during the write gives the old bytes";
    const sim::Cycles done = FlashController::write_page_us * 48;
    board.scheduler().advance_to(done - 1);
    EXPECT_EQ(status() & MC_FSR_FRDY, 0u);
    board.scheduler().advance_to(done);
    EXPECT_EQ(status() & MC_FSR_FRDY, MC_FSR_FRDY);
    EXPECT_EQ(word_at(3 * 256), 0x11110000u);
    EXPECT_EQ(word_at(3 * 256 + 252), 0x1111003Fu);
    EXPECT_EQ(word_at(4 * 256), 0xFFFFFFFFu) << "one page only";
}

TEST_F(Flash, LatchRepeatsOverTheWindowAndTakesWholeWordsOnly) {
    flash().latch_write(0x20000 + 8, 0x12345678, 32); // a word of page 512's range
    flash().latch_write(12, 0xAB, 8);
    run(command(MC_FCR_FCMD_WP, 7));
    EXPECT_EQ(word_at(7 * 256 + 8), 0x12345678u);
    EXPECT_EQ(word_at(7 * 256 + 12), 0xFFFFFFFFu);
    EXPECT_EQ(log, std::vector<std::string>{
                       "MC: 8-bit store to the flash; the page latch takes whole words only, "
                       "ignored"});
}

TEST_F(Flash, WithoutEraseBeforeProgrammingOnlyClearsBits) {
    flash().latch_write(0, 0xFF00FF00, 32);
    run(command(MC_FCR_FCMD_WP, 0));
    board.bus().write32(MC_FMR, fmcn_48 | MC_FMR_NEBP);
    flash().latch_write(0, 0x0FF00FF0, 32);
    run(command(MC_FCR_FCMD_WP, 0));
    EXPECT_EQ(word_at(0), 0x0F000F00u);
    EXPECT_EQ(board.scheduler().now(), sim::Cycles(4000 + 2000) * 48);
}

TEST_F(Flash, BadCommandsSetErrorsTheStatusReadClears) {
    struct Case {
        uint32_t fcr;
        uint32_t error;
    };
    const Case cases[] = {
        {0xA5000001, MC_FSR_PROGE},                      // the wrong key
        {MC_FCR_KEY | 0x6, MC_FSR_PROGE},                // no such command
        {command(MC_FCR_FCMD_SGPB, 3), MC_FSR_PROGE},    // GPNVM0-2 only
        {command(MC_FCR_FCMD_WP, 64 + 5), MC_FSR_LOCKE}, // region 1, locked below
    };
    run(command(MC_FCR_FCMD_SLB, 64));
    for (const Case& c : cases) {
        board.bus().write32(MC_FCR, c.fcr);
        EXPECT_EQ(status() & (MC_FSR_PROGE | MC_FSR_LOCKE | MC_FSR_FRDY), c.error | MC_FSR_FRDY)
            << std::hex << c.fcr;
        EXPECT_EQ(status() & (MC_FSR_PROGE | MC_FSR_LOCKE), 0u) << "cleared by the read";
    }
    EXPECT_EQ(log.back(),
              "MC: flash command refused: 0x5A004501, the page's lock region is locked");
}

TEST_F(Flash, LockBitsGuardWritesAndTheEraseUntilCleared) {
    fill_latch(0);
    run(command(MC_FCR_FCMD_WP, 1000));
    run(command(MC_FCR_FCMD_SLB, 1000)); // region 15
    EXPECT_EQ(status() & MC_FSR_LOCKS_MASK, 1u << (MC_FSR_LOCKS_SHIFT + 15));
    board.bus().write32(MC_FCR, command(MC_FCR_FCMD_EA, 0));
    EXPECT_EQ(status() & (MC_FSR_LOCKE | MC_FSR_FRDY), MC_FSR_LOCKE | MC_FSR_FRDY);
    run(command(MC_FCR_FCMD_CLB, 1023));
    run(command(MC_FCR_FCMD_EA, 0));
    EXPECT_EQ(word_at(1000 * 256), 0xFFFFFFFFu);
    EXPECT_EQ(board.scheduler().now(), sim::Cycles(4000 + 2 * 2000 * 2 / 3 + 10000 * 2 / 3) * 48);
}

TEST_F(Flash, WritePageAndLockLocksTheRegionOnceWritten) {
    fill_latch(0x100);
    run(command(MC_FCR_FCMD_WPL, 130)); // region 2
    EXPECT_EQ(word_at(130 * 256), 0x100u);
    EXPECT_EQ(flash().nvm().locks, 1u << 2);
}

TEST_F(Flash, NvmBitsShowInTheStatusAndOutliveAReset) {
    run(command(MC_FCR_FCMD_SGPB, 2));
    run(command(MC_FCR_FCMD_SGPB, 0));
    run(command(MC_FCR_FCMD_CGPB, 0));
    run(command(MC_FCR_FCMD_SSB, 0));
    board.reset_peripherals();
    EXPECT_EQ(status(), MC_FSR_FRDY | MC_FSR_SECURITY | (4u << MC_FSR_GPNVM_SHIFT));
    EXPECT_EQ(flash().nvm(), (sim::FlashNvm{0, 4, true}));
}

TEST_F(Flash, CommandWhileBusyIsRefused) {
    board.bus().write32(MC_FCR, command(MC_FCR_FCMD_EA, 0));
    board.bus().write32(MC_FCR, command(MC_FCR_FCMD_SGPB, 2));
    EXPECT_EQ(status() & MC_FSR_PROGE, MC_FSR_PROGE);
    wait();
    EXPECT_EQ(flash().nvm().gpnvm, 0u);
}

} // namespace
