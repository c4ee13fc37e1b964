// The firmware image on the virtual board: the splash line, the white screen after it, and the
// status page that each NMEA sample of data/ leaves, cell by cell, in text and colours.
#include "expected_pages.h"

#include "tests/system/support/system_test.h"

#include <gtest/gtest.h>

#include <cstdint>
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

bool splash_shown(const sim::Machine& machine) {
    const std::vector<sim::Cell> row = machine.screen_cells()[1];
    const std::string splash = "In the name of GOD";
    for (size_t k = 0; k < splash.size(); ++k) {
        if (row[k].code != splash[k] || row[k].background != green) return false;
        if (splash[k] != ' ' && row[k].foreground != blue) return false;
    }
    return true;
}

// Mangled names of delay_ms(unsigned long) and tftlcd_fill(int).
constexpr const char* delay_ms_entry = "delay_ms(unsigned long)";
constexpr const char* tftlcd_fill_entry = "tftlcd_fill(int)";

class StartUp : public FirmwareTest {};

TEST_F(StartUp, ShowsTheSplashLineForAboutTwoSeconds) {
    // The LCD's set-up waits through delay_ms too: the wait that begins with the splash line on
    // the glass is the splash's own.
    do {
        const sim::RunResult r = machine().run_to(delay_ms_entry, 5);
        ASSERT_EQ(r.end, sim::RunResult::End::reached) << r.reason;
    } while (!splash_shown(machine()));
    const double shown_at = machine().seconds();
    EXPECT_LT(shown_at, 2.0);

    const sim::RunResult r = machine().run_to(tftlcd_fill_entry, 10);
    ASSERT_EQ(r.end, sim::RunResult::End::reached) << r.reason;
    EXPECT_TRUE(splash_shown(machine())) << "the splash line must stand until the fill";
    // A counted busy loop of 2000 ms: its length in seconds follows from the cycles of one pass,
    // so "about two seconds" is all it promises.
    EXPECT_GT(machine().seconds() - shown_at, 1.0);
    EXPECT_LT(machine().seconds() - shown_at, 3.0);
}

TEST_F(StartUp, StaysWhiteUntilSentencesArrive) {
    machine().connect_nmea({}, sim::Pace::poll);
    const sim::RunResult r = machine().run_for(10);
    ASSERT_EQ(r.end, sim::RunResult::End::waits_for_ever) << r.reason;
    int coloured = 0;
    for (int y = 0; y < 320; ++y) {
        for (int x = 0; x < 240; ++x)
            coloured += machine().pixel(x, y) != white;
    }
    EXPECT_EQ(coloured, 0);
}

class StatusPage : public FirmwareTest, public ::testing::WithParamInterface<ExpectedPage> {};

// Cells 30 to 40 of a line collapse onto pixel column 239, the last column of cell 29: that
// cell reads as its own glyph only when nothing was drawn past it.
bool cell_readable(const std::string& drawn, size_t k) {
    return k < 29 || drawn.size() <= 30;
}

TEST_P(StatusPage, ColoursTheLastBatch) {
    machine().connect_nmea(system_test::sample(GetParam().sample), sim::Pace::poll);
    const sim::RunResult r = machine().run_for(180);
    ASSERT_EQ(r.end, sim::RunResult::End::waits_for_ever) << r.reason;

    const std::vector<std::vector<sim::Cell>> screen = machine().screen_cells();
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
        EXPECT_EQ(shown, expected) << "row " << row << "\n" << screen_dump(machine());
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, StatusPage, ::testing::ValuesIn(expected_pages),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
