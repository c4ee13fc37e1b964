// The models' register tables: every register the firmware can read shows its described reset
// value on a board fresh from power-on, and the tables drive the access checks.
#include "sim/board/board.h"
#include "tests/sim/support/error_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RegisterTables, ReadTheirResetValuesAtPowerOn) {
    sim::Board board;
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
