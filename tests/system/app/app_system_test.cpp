// The firmware image on the virtual board: the splash line, the white screen after it, and the
// status page that each NMEA sample of data/ leaves, cell by cell, in text and colours.
#include "expected_pages.h"

#include "sim/cpu/emulator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

// Names the sample in test reports.
void PrintTo(const ExpectedPage& page, std::ostream* out) {
    *out << page.sample;
}

namespace {

constexpr uint16_t white = 0xFFFF, red = 0xF800, green = 0x07E0, blue = 0x001F, cyan = 0x07FF;

struct RowColours {
    uint16_t glyph, cell;
};

// The page's colours by text row; rows 3 to 5 hold the raw $GPRMC sentence as it wraps.
constexpr RowColours page_colours[20] = {
    {white, white}, {white, white}, {white, white}, {blue, green}, {blue, green},
    {blue, green},  {red, blue},    {red, green},   {red, cyan},   {red, cyan},
    {red, green},   {red, green},   {red, cyan},    {red, green},  {white, white},
    {red, cyan},    {red, green},   {red, cyan},    {red, green},  {white, white}};

#define SKIP_WITHOUT_FIRMWARE()                                                                    \
    if (!std::filesystem::exists(GPS_FIRMWARE_ELF))                                                \
    GTEST_SKIP() << "no firmware image at " GPS_FIRMWARE_ELF " (build the arm preset)"

std::vector<uint8_t> sample(const std::string& name) {
    std::ifstream file(std::string(GPS_DATA_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

bool splash_shown(const sim::Emulator& emu) {
    const std::vector<sim::Cell> row = emu.screen_cells()[1];
    const std::string splash = "In the name of GOD";
    for (size_t k = 0; k < splash.size(); ++k) {
        if (row[k].code != splash[k] || row[k].background != green) return false;
        if (splash[k] != ' ' && row[k].foreground != blue) return false;
    }
    return true;
}

// Mangled names of delay_ms(unsigned long) and tftlcd_fill(int).
constexpr const char* delay_ms_entry = "_Z8delay_msm";
constexpr const char* tftlcd_fill_entry = "_Z11tftlcd_filli";

TEST(StartUp, ShowsTheSplashLineBlueOnGreenAtRow1ForAboutTwoSecondsBeforeTheFill) {
    SKIP_WITHOUT_FIRMWARE();
    // The LCD's set-up waits through delay_ms too: the wait that begins with the splash line on
    // the glass is the splash's own.
    sim::Emulator splash(GPS_FIRMWARE_ELF);
    do {
        const sim::RunResult r = splash.run_to(delay_ms_entry, 5);
        ASSERT_EQ(r.end, sim::RunResult::End::reached) << r.reason;
    } while (!splash_shown(splash));
    const double shown_at = splash.seconds();
    EXPECT_LT(shown_at, 2.0);

    sim::Emulator fill(GPS_FIRMWARE_ELF);
    const sim::RunResult r = fill.run_to(tftlcd_fill_entry, 10);
    ASSERT_EQ(r.end, sim::RunResult::End::reached) << r.reason;
    EXPECT_TRUE(splash_shown(fill)) << "the splash line must stand until the fill";
    // A counted busy loop: about two seconds, not less.
    EXPECT_GE(fill.seconds() - shown_at, 2.0);
    EXPECT_LT(fill.seconds() - shown_at, 3.0);
}

TEST(StartUp, LeavesTheWholeScreenWhiteAfterTheFillUntilSentencesArrive) {
    SKIP_WITHOUT_FIRMWARE();
    sim::Emulator emu(GPS_FIRMWARE_ELF);
    emu.connect_nmea({}, sim::Pace::poll);
    const sim::RunResult r = emu.run_for(10);
    ASSERT_EQ(r.end, sim::RunResult::End::waits_for_ever) << r.reason;
    int coloured = 0;
    for (int y = 0; y < 320; ++y) {
        for (int x = 0; x < 240; ++x)
            coloured += emu.pixel(x, y) != white;
    }
    EXPECT_EQ(coloured, 0);
}

class StatusPage : public ::testing::TestWithParam<ExpectedPage> {};

// Cells 30 to 40 of a line collapse onto pixel column 239, the last column of cell 29: that
// cell reads as its own glyph only when nothing was drawn past it.
bool cell_readable(const std::string& drawn, size_t k) {
    return k < 29 || drawn.size() <= 30;
}

TEST_P(StatusPage, ShowsEveryRowOfTheLastBatchInItsColours) {
    SKIP_WITHOUT_FIRMWARE();
    sim::Emulator emu(GPS_FIRMWARE_ELF);
    emu.connect_nmea(sample(GetParam().sample), sim::Pace::poll);
    const sim::RunResult r = emu.run_for(180);
    ASSERT_EQ(r.end, sim::RunResult::End::waits_for_ever) << r.reason;

    const std::vector<std::vector<sim::Cell>> screen = emu.screen_cells();
    for (int row = 0; row < 20; ++row) {
        const std::string& drawn = GetParam().drawn[row];
        std::string expected, shown;
        for (size_t k = 0; k < 30; ++k) {
            if (!cell_readable(drawn, k)) continue;
            const sim::Cell& cell = screen[row][k];
            const bool in_line = k < drawn.size();
            expected += in_line ? drawn[k] : ' ';
            shown += cell.code;
            const RowColours colours = in_line ? page_colours[row] : RowColours{white, white};
            EXPECT_EQ(cell.background, colours.cell) << "row " << row << " cell " << k;
            if (cell.code != ' ') {
                EXPECT_EQ(cell.foreground, colours.glyph) << "row " << row << " cell " << k;
            }
        }
        EXPECT_EQ(shown, expected) << "row " << row;
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, StatusPage, ::testing::ValuesIn(expected_pages),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
