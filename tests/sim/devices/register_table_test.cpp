// The models' register tables: every register the firmware can read shows its described reset
// value on a board fresh from power-on and again after the peripheral reset, and the tables
// drive the access checks.
#include "board/AT91SAM7X256.h"
#include "sim/board/board.h"
#include "tests/sim/support/error_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

void expect_reset_values(sim::Board& board) {
    for (const sim::Board::Region& region : board.memory_map()) {
        for (const sim::Register& r : region.model->registers()) {
            if (r.access == sim::Access::write_only) continue;
            for (uint32_t word = 0; word < r.count; ++word) {
                const uint32_t offset = r.offset + 4 * word;
                EXPECT_EQ(region.model->read32(offset), r.reset) << region.model->describe(offset);
            }
        }
    }
}

TEST(RegisterTables, ReadTheirResetValuesAtPowerOn) {
    sim::Board board;
    expect_reset_values(board);
}

// The firmware's start-up and more (the PLL's clock, ports driven, a USART sending, the
// watchdog off, a wait state, an interrupt source set up), then the peripheral reset.
TEST(RegisterTables, ReadTheirResetValuesAfterAReset) {
    sim::Board board;
    sim::Bus& bus = board.bus();
    const auto run = [&](sim::Cycles cycles) {
        board.scheduler().advance_to(board.scheduler().now() + cycles);
    };
    bus.write32(MC_FMR, 1u << 8);
    bus.write32(WDTC_WDMR, WDTC_WDMR_WDDIS);
    bus.write32(RSTC_MR, RSTC_KEY | RSTC_MR_URSTEN);
    bus.write32(CKGR_MOR, 0x601);
    run(100);
    bus.write32(CKGR_PLLR, 0x191C05);
    run(100);
    bus.write32(PMC_MCKR, 0x07);
    run(100);
    bus.write32(PMC_PCER, ~0u);
    for (uint32_t pio : {PIOA_BASE, PIOB_BASE}) {
        bus.write32(pio + PIO_PER, 0xFFFF);
        bus.write32(pio + PIO_OER, 0xFFFF);
        bus.write32(pio + PIO_SODR, 0x00FF);
        bus.write32(pio + PIO_PUDR, 0xFFFF);
    }
    bus.write32(PIOA_PDR, PA_RXD0 | PA_TXD0);
    bus.write32(USART0_BASE + US_MR, 0x8C0);
    bus.write32(USART0_BASE + US_BRGR, 312);
    bus.write32(USART0_BASE + US_CR, US_CR_RXEN | US_CR_TXEN);
    bus.write32(USART0_BASE + US_THR, 'A');
    bus.write32(AIC_SMR0 + 4 * 7, 5);
    run(1000);
    ASSERT_NE(board.mck_hz(), 32768u);

    board.reset_peripherals();
    EXPECT_EQ(board.mck_hz(), 32768u);
    expect_reset_values(board);
    run(100000); // nothing left scheduled wakes a model up
    expect_reset_values(board);
}

TEST(RegisterTables, RefuseWhatTheyDoNotAllow) {
    sim::Board board;
    sim::Device& wdt = *board.region("WDT").model;
    ASSERT_STREQ(wdt.name(), "WDT");
    EXPECT_EQ(sim::test::error_text([&] { wdt.read32(0x0); }),
              "read of write-only register WDT WDTC_WDCR (0xFFFFFD40)");
    EXPECT_EQ(sim::test::error_text([&] { wdt.write32(0x8, 0); }),
              "write of read-only register WDT WDTC_WDSR (0xFFFFFD48)");
    EXPECT_EQ(sim::test::error_text([&] { wdt.write32(0xC, 0); }),
              "write of unmodelled register WDT offset 0x0C (0xFFFFFD4C)");
}

// A table built against the wrong base (a peripheral's address where its names are offsets,
// or the reverse) puts its registers outside the model's window, where no access reaches them.
TEST(RegisterTables, LieInsideTheirModelsWindows) {
    sim::Board board;
    for (const sim::Board::Region& region : board.memory_map())
        for (const sim::Register& r : region.model->registers())
            EXPECT_LE(r.offset + 4 * r.count, region.size)
                << region.model->name() << " " << r.name << " at offset " << sim::hex32(r.offset);
}

} // namespace
