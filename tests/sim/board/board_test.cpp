// The board's address map: every peripheral at its data-sheet address and errors for the
// addresses in between.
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
        {0xFFFC0000, "USART0"}, {0xFFFC4000, "USART1"},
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
    EXPECT_EQ(error_text([&] { board.bus().write32(0xFFFFF200, 0); }),
              "write of unmapped address 0xFFFFF200");
    EXPECT_EQ(error_text([&] { board.bus().read32(0xFFFFFF64); }),
              "read of unmodelled register MC offset 0x64 (0xFFFFFF64)");
    EXPECT_EQ(error_text([&] { board.bus().write32(0xFFFC0128, 0); }),
              "write of unmodelled register USART0 offset 0x128 (0xFFFC0128)")
        << "past the DMA channels' registers";
}

} // namespace
