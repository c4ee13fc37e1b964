// The board's address map: every peripheral at its data-sheet address and errors for the
// addresses in between.
#include "board/AT91SAM7X256.h"
#include "sim/board/board.h"
#include "tests/sim/support/error_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Board, PeripheralsSitAtTheirDataSheetAddresses) {
    struct Case {
        uint32_t base;
        const char* device;
    };
    const Case cases[] = {
        {0xFFFFF000, "AIC"},    {0xFFFFF400, "PIOA"},   {0xFFFFF600, "PIOB"}, {0xFFFFFC00, "PMC"},
        {0xFFFFFD00, "RSTC"},   {0xFFFFFD40, "WDT"},    {0xFFFFFD30, "PIT"},  {0xFFFFFF00, "MC"},
        {0xFFFC0000, "USART0"}, {0xFFFC4000, "USART1"}, {0xFFFFF200, "DBGU"}, {0x00300400, "ROM"},
    };
    sim::Board board;
    for (const Case& c : cases) {
        const sim::Bus::Region* r = board.bus().find(c.base);
        ASSERT_NE(r, nullptr) << c.device;
        EXPECT_EQ(r->base, c.base);
        EXPECT_STREQ(r->device->name(), c.device);
    }
    EXPECT_EQ(board.bus().regions().size(), std::size(cases));
}

TEST(Board, AccessesOutsideEveryPeripheralAreErrors) {
    sim::Board board;
    using sim::test::error_text;
    EXPECT_EQ(error_text([&] { board.bus().read32(0xFFFFFD20); }),
              "read of unmapped address 0xFFFFFD20")
        << "the real-time timer is not modelled";
    EXPECT_EQ(error_text([&] { board.bus().write32(0xFFFFF800, 0); }),
              "write of unmapped address 0xFFFFF800");
    EXPECT_EQ(error_text([&] { board.bus().read32(0xFFFFFF04); }),
              "read of unmodelled register MC offset 0x04 (0xFFFFFF04)")
        << "the abort status is not modelled";
    EXPECT_EQ(error_text([&] { board.bus().write32(0xFFFC0128, 0); }),
              "write of unmodelled register USART0 offset 0x128 (0xFFFC0128)")
        << "past the DMA channels' registers";
}

// The memory map is found by the models' names, so a wiring change cannot pick the wrong one.
TEST(MemoryMap, FindsEachRegionByItsModelsName) {
    sim::Board board;
    for (const sim::Board::Region& region : board.memory_map())
        EXPECT_EQ(&board.region(region.model->name()), &region) << region.model->name();
    EXPECT_EQ(board.region("USART1").base, USART1_BASE);
    EXPECT_EQ(sim::test::error_text([&] { board.region("PIOC"); }),
              "no peripheral named PIOC on the board");
}

} // namespace
