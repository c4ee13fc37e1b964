// The LCD driver in the real firmware image: the start-up leaves the glass white and the
// splash line drawn through the text console reads back as its text.
#include "tests/system/support/system_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// The functions main calls after tftlcd_init: placing the splash line, then waiting on it.
constexpr const char* gotoxy = "tftlcd_gotoxy(int, int)";
constexpr const char* delay_ms = "delay_ms(unsigned long)";
constexpr double start_up_limit_s = 2.0; // the controller's power-up waits 0.5 s
constexpr uint16_t white = 0xFFFF, blue = 0x001F, green = 0x07E0;

int pixels_not(sim::Machine& machine, uint16_t color) {
    const std::vector<uint16_t> frame = machine.frame();
    return static_cast<int>(
        std::count_if(frame.begin(), frame.end(), [color](uint16_t p) { return p != color; }));
}

using LcdDriver = FirmwareTest;

TEST_F(LcdDriver, StartsWhiteAndShowsTheSplashLine) {
    sim::RunResult r = machine().run_to(gotoxy, start_up_limit_s);
    ASSERT_EQ(r.end, sim::RunResult::End::reached) << r.reason;
    EXPECT_EQ(pixels_not(machine(), white), 0) << screen_dump(machine());

    r = machine().run_to(delay_ms, 1.0);
    ASSERT_EQ(r.end, sim::RunResult::End::reached) << r.reason;
    const std::vector<std::string> text = machine().screen_text();
    const std::string blank_row(sim::text_columns, ' ');
    for (int row = 0; row < sim::text_rows; row++) {
        const std::string expected =
            row == 1 ? "In the name of GOD" + std::string(sim::text_columns - 18, ' ') : blank_row;
        EXPECT_EQ(text[row], expected) << "row " << row << "\n" << screen_dump(machine());
    }
    const sim::Cell first = machine().screen_cells()[1][0];
    EXPECT_EQ(first.foreground, blue);
    EXPECT_EQ(first.background, green);
}

} // namespace
