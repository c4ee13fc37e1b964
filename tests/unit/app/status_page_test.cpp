// The status page: what each line holds, where it lands, in which colours, and what a shorter
// line leaves of the longer one drawn at its row before.
#include "app/status_page.h"

#include "app/field_splitter.h"
#include "app/page_colours.h"
#include "app/value_decoding.h"
#include "app_state.h"
#include "recording_console.h"
#include "tests/unit/support/table_case.h"

#include <string.h>

#include <ostream>
#include <string>

namespace {

// The decoded example sentences, as a pass leaves them before drawing.
void decode_examples(const char* rmc, const char* vtg) {
    load_batch({example_gga, rmc, vtg});
    GGA = 0;
    RMC = 1;
    VTG = 2;
    split_fields(str[RMC], GPRMC, 13);
    split_fields(str[GGA], GPGGA, 13);
    split_fields(str[VTG], GPVTG, 10);
    decode_time();
    decode_latitude();
    decode_longitude();
    decode_height_sea();
    decode_geo_height();
    decode_speed_kmh();
    decode_speed_knot();
    decode_true_course();
    decode_magnetic_course();
}

void expect_row(int row, const std::string& text, int glyph_colour, int cell_colour) {
    EXPECT_EQ(console.text(row), text) << "row " << row;
    for (size_t k = 0; k < text.size(); ++k) {
        const RecordedCell& cell = console.cells[row][k];
        EXPECT_EQ(cell.glyph_colour, glyph_colour) << "row " << row << " cell " << k;
        EXPECT_EQ(cell.cell_colour, cell_colour) << "row " << row << " cell " << k;
        EXPECT_EQ(cell.transparent_mode, 0) << "row " << row << " cell " << k;
    }
}

struct LineCase {
    void (*show)();
    int row;
    const char* text;
    int cell_colour;
};

void PrintTo(const LineCase& line, std::ostream* out) {
    *out << '"' << line.text << '"';
}

class PageLine : public AppTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(PageLine, ShowsFormattedInRedAtItsRow) {
    decode_examples(example_rmc_with_status, example_vtg);
    GetParam().show();
    EXPECT_STREQ(lcd_buffer, GetParam().text);
    expect_row(GetParam().row, GetParam().text, RGB565_RED, GetParam().cell_colour);
}

INSTANTIATE_TEST_SUITE_P(
    Example, PageLine,
    ::testing::Values(
        LineCase{show_rmc_mode, 6, "A", RGB565_BLUE},
        LineCase{show_time, 7, " 1:20:30", RGB565_GREEN},
        LineCase{show_latitude_degree, 8, "Latitude Degree : N  34", RGB565_CYAN},
        LineCase{show_latitude_minute, 9, "Latitude Minute : 12.5000", RGB565_CYAN},
        LineCase{show_longitude_degree, 10, "Longitude Degree : E    9", RGB565_GREEN},
        LineCase{show_longitude_minute, 11, "Longitude Minute :  5.2500", RGB565_GREEN},
        LineCase{show_height_sea, 12, "Height above Sea :   123.4", RGB565_CYAN},
        LineCase{show_geo_height, 13, "Geoidal Height :   -5.6", RGB565_GREEN},
        LineCase{show_speed_kmh, 15, "Speed(km/h) :    0.9   K", RGB565_CYAN},
        LineCase{show_speed_knot, 16, "Speed(knots) :   0.5   N", RGB565_GREEN},
        LineCase{show_true_course, 17, "True Course :  12.3   T", RGB565_CYAN},
        LineCase{show_magnetic_course, 18, "Magnetic Course :  10.1   M", RGB565_GREEN}),
    [](const auto& info) { return "row_" + std::to_string(info.param.row); });

using PageDrawing = AppTest;

TEST_F(PageDrawing, RawRmcIsBlueOnGreenAndWraps) {
    decode_examples(example_rmc, example_vtg);
    show_rmc_sentence();
    const std::string sentence = example_rmc;
    expect_row(3, sentence.substr(0, 41), RGB565_BLUE, RGB565_GREEN);
    expect_row(4, sentence.substr(41), RGB565_BLUE, RGB565_GREEN);
}

struct ValueCase {
    const char* name;
    void (*set)();
    void (*show)();
    const char* text;
};

void PrintTo(const ValueCase& c, std::ostream* out) {
    *out << c.name;
}

class LineValue : public AppTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(LineValue, FillsItsFormat) {
    decode_examples(example_rmc, example_vtg_without_mode);
    GetParam().set();
    GetParam().show();
    EXPECT_STREQ(lcd_buffer, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Values, LineValue,
    ::testing::Values(
        ValueCase{"midnight_blank_padded", [] { UTC_hh = UTC_mm = UTC_ss = 0; }, show_time,
                  " 0: 0: 0"},
        ValueCase{"speed_in_six_places", [] { Speed_Kmh = 1234.5f; }, show_speed_kmh,
                  "Speed(km/h) : 1234.5   K"},
        ValueCase{"larger_speed_widens", [] { Speed_Kmh = 12345.5f; }, show_speed_kmh,
                  "Speed(km/h) : 12345.5   K"},
        ValueCase{"km_h_of_8_comma_vtg", [] {}, show_speed_kmh, "Speed(km/h) :    0.9   K"},
        ValueCase{"mode_of_12_comma_rmc", [] {}, show_rmc_mode, "A"},
        ValueCase{"empty_mode_empty_line", [] { GPRMC[11][0] = '\0'; }, show_rmc_mode, ""},
        ValueCase{"negative_lat_minute", [] { Latitude_Mnt = -1.5f; }, show_latitude_minute,
                  "Latitude Minute : -1.5000"}),
    CaseName());

TEST_F(PageDrawing, AnEmptyLineOnAnUntouchedRowDrawsNothing) {
    show_rmc_mode();
    EXPECT_EQ(console.text(6), "");
    EXPECT_FALSE(console.cells[6][0].drawn());
}

// A shorter line painted over a longer one: the blanks behind it are in the line's colours.
TEST_F(PageDrawing, ShorterLineBlanksTheOldTail) {
    decode_examples(example_rmc_with_status, example_vtg);
    show_latitude_degree();
    show_rmc_mode();
    GPRMC[3][0] = '\0';
    GPRMC[11][0] = '\0';
    show_latitude_degree();
    show_rmc_mode();
    expect_row(8, "Latitude Degree :   34 ", RGB565_RED, RGB565_CYAN);
    expect_row(6, " ", RGB565_RED, RGB565_BLUE);

    // The blanks already stand there: a third line as short pads no further than the second.
    reset_console();
    show_latitude_degree();
    expect_row(8, "Latitude Degree :   34", RGB565_RED, RGB565_CYAN);
}

TEST_F(PageDrawing, ShorterRawBlanksTheWrappedTail) {
    strcpy(str[0], example_rmc_with_status);
    RMC = 0;
    show_rmc_sentence();
    strcpy(str[0], "$GPRMC,215031.00,V,,,,,,,150612,,,N*78");
    show_rmc_sentence();
    const std::string longer = example_rmc_with_status;
    const std::string padded = str[0] + std::string(longer.size() - strlen(str[0]), ' ');
    expect_row(3, padded.substr(0, 41), RGB565_BLUE, RGB565_GREEN);
    expect_row(4, padded.substr(41), RGB565_BLUE, RGB565_GREEN);
}

// A line far longer than its row: a value of a float's whole range printed with %f, or a field
// as long as a row holds. Each shows its first 41 characters and leaves the next row alone.
struct OverlongCase {
    const char* name;
    void (*set)();
    void (*show)();
    int row;
    int next_row; // where the console's wrap would carry the rest
};

void PrintTo(const OverlongCase& c, std::ostream* out) {
    *out << c.name;
}

class OverlongLine : public AppTest, public ::testing::WithParamInterface<OverlongCase> {};

TEST_P(OverlongLine, KeepsToItsRow) {
    const OverlongCase& c = GetParam();
    decode_examples(example_rmc_with_status, example_vtg);
    c.set();
    c.show();
    ASSERT_GT(strlen(lcd_buffer), size_t{ROW_CELLS});
    expect_row(c.row, std::string(lcd_buffer, ROW_CELLS), RGB565_RED,
               console.cells[c.row][0].cell_colour);
    EXPECT_FALSE(console.cells[c.next_row][0].drawn()) << "row " << c.next_row;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, OverlongLine,
    ::testing::Values(
        OverlongCase{"true_course_to_row_0", [] { True_Course = 3e38f; }, show_true_course, 17, 0},
        OverlongCase{"geo_height_to_row_14", [] { Geo_Height = -3e38f; }, show_geo_height, 13, 14},
        OverlongCase{"height_to_row_13", [] { Height_Sea = 1e30f; }, show_height_sea, 12, 13},
        OverlongCase{"speed_to_row_0", [] { Speed_Kmh = 1e38f; }, show_speed_kmh, 15, 0},
        OverlongCase{"lat_minute_to_row_10", [] { Latitude_Mnt = 1e37f; }, show_latitude_minute, 9,
                     10}),
    CaseName());

TEST_F(PageDrawing, ARawSentenceShowsItsFirst82Characters) {
    const std::string token = std::string(example_rmc_with_status) + std::string(120, '7');
    strcpy(str[0], token.c_str());
    RMC = 0;
    show_rmc_sentence();
    expect_row(3, token.substr(0, 41), RGB565_BLUE, RGB565_GREEN);
    expect_row(4, token.substr(41, 41), RGB565_BLUE, RGB565_GREEN);
    EXPECT_FALSE(console.cells[5][0].drawn());

    // The blanks behind a shorter sentence stop at the same two rows.
    strcpy(str[0], example_rmc);
    show_rmc_sentence();
    const std::string padded = example_rmc + std::string(82 - strlen(example_rmc), ' ');
    expect_row(3, padded.substr(0, 41), RGB565_BLUE, RGB565_GREEN);
    expect_row(4, padded.substr(41), RGB565_BLUE, RGB565_GREEN);
    EXPECT_FALSE(console.cells[5][0].drawn());
}

} // namespace
