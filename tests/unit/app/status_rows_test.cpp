// The status rows, in every build of the application: without them a pass leaves the rows they
// use blank; with them (GPS_PAGE=status) each says its field as named, rounded or banded, cut to
// its row, drawn only when it changes, and a void fix says so and greys the position rows.
#include "app/build_options.h"
#include "app/page_colours.h"
#include "app/page_pass.h"
#include "app/status_page.h"
#include "app/status_rows.h"

#include "app_state.h"
#include "recording_console.h"
#include "tests/unit/support/table_case.h"

#include <string.h>

#include <ostream>
#include <string>

namespace {

// The value lines use rows 6 to 13 and 15 to 18 and the raw sentence rows 3 and 4, which leaves
// these six.
constexpr int rows_the_page_leaves_blank[] = {0, 1, 2, 5, 14, 19};

class StatusRows : public AppTest {};

// Compiled in every build, unlike the tests below, so it checks both settings of GPS_PAGE_STATUS.
TEST_F(StatusRows, AreDrawnOnlyWithTheStatusPage) {
    load_batch({example_gga, "$GPGSA,A,3", "$GPGSV,3,1", "$GPGSV,3,2", "$GPGSV,3,3", example_rmc,
                example_vtg});
    show_batch();
    // Eight characters are "hh:mm:ss". Without this check a pass that drew nothing at all would
    // satisfy the loop below in a build without the status rows.
    EXPECT_EQ(console.text(7).size(), 8u) << "the time row was drawn";
    for (const int row : rows_the_page_leaves_blank) {
        const bool status_row = row == 0 || row == 1 || row == 5;
        // Without the status page all six rows must be empty. With it rows 0, 1 and 5 must hold
        // text, while 2, 14 and 19 stay empty even then.
        EXPECT_EQ(console.text(row).empty(), !(GPS_PAGE_STATUS && status_row)) << "row " << row;
    }
}

#if GPS_PAGE_STATUS
// One field's text and the complete row expected from it; shared by the fix quality and the HDOP
// tests.
struct FieldCase {
    const char* name;
    const char* field;
    const char* shown;
};

void PrintTo(const FieldCase& c, std::ostream* out) {
    *out << c.name;
}

class FixQuality : public AppTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(FixQuality, IsNamed) {
    // The fields are written straight into their rows, so neither a sentence nor the splitter is
    // involved.
    strcpy(GPGGA[5], GetParam().field);
    strcpy(GPGGA[6], "07");
    show_fix_quality();
    EXPECT_EQ(console.text(FIX_QUALITY_ROW), GetParam().shown);
    EXPECT_EQ(console.cells[FIX_QUALITY_ROW][0].glyph_colour, RGB565_RED);
    EXPECT_EQ(console.cells[FIX_QUALITY_ROW][0].cell_colour, RGB565_GREEN);
}

// Codes 0 to 8 have names; anything else is shown as it came. The name is padded to six cells, so
// "GPS" is followed by three blanks and the separator. A longer name such as "float RTK" is not
// cut but moves the satellite count to the right.
INSTANTIATE_TEST_SUITE_P(Codes, FixQuality,
                         ::testing::Values(FieldCase{"none", "0", "Fix : none   Sats : 07"},
                                           FieldCase{"gps", "1", "Fix : GPS    Sats : 07"},
                                           FieldCase{"dgps", "2", "Fix : DGPS   Sats : 07"},
                                           FieldCase{"pps", "3", "Fix : PPS    Sats : 07"},
                                           FieldCase{"rtk", "4", "Fix : RTK    Sats : 07"},
                                           FieldCase{"float_rtk", "5", "Fix : float RTK Sats : 07"},
                                           FieldCase{"estimated", "6", "Fix : estimated Sats : 07"},
                                           FieldCase{"manual", "7", "Fix : manual Sats : 07"},
                                           FieldCase{"simulated", "8", "Fix : simulated Sats : 07"},
                                           FieldCase{"code_9", "9", "Fix : 9      Sats : 07"},
                                           FieldCase{"two_digits", "12", "Fix : 12     Sats : 07"},
                                           FieldCase{"empty", "", "Fix :        Sats : 07"},
                                           FieldCase{"longest_field", "ABCDEFGHIJKLMNOPQRS",
                                                     "Fix : ABCDEFGHIJKLMNOPQRS Sats : 07"}),
                         CaseName());

// Two fields of 19 characters need 6 + 19 + 8 + 19 = 52 cells with their labels, so the row must
// be cut at 41.
TEST_F(StatusRows, FixRowKeepsToItsCells) {
    strcpy(GPGGA[5], "ABCDEFGHIJKLMNOPQRS");
    strcpy(GPGGA[6], "0123456789012345678");
    show_fix_quality();
    EXPECT_EQ(console.text(FIX_QUALITY_ROW).size(), size_t(ROW_CELLS));
    EXPECT_EQ(console.text(FIX_QUALITY_ROW + 1), "") << "nothing runs on into the next row";
}

class Hdop : public AppTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(Hdop, Shows) {
    strcpy(GPGGA[7], GetParam().field);
    show_hdop();
    EXPECT_EQ(console.text(HDOP_ROW), GetParam().shown);
    EXPECT_EQ(console.cells[HDOP_ROW][0].cell_colour, RGB565_CYAN);
}

// The band follows the rounded figure: 0.95 shows 1.0 and is excellent, and 10.04 shows 10.0 and
// is still moderate. Halves round up in decimal; 2.05 has no exact binary form and lies just below
// the half as a double, so printing it with one decimal would give 2.0 instead of 2.1. Reading
// stops at the first character that does not fit, so "1e5" is 1.0. Above 9999.9 the figure is
// capped and marked with a plus, and a field with no leading number leaves only the label.
INSTANTIATE_TEST_SUITE_P(
    Fields, Hdop,
    ::testing::Values(FieldCase{"ideal", "0.94", "HDOP : 0.9 ideal"},
                      FieldCase{"rounds_half_up", "0.95", "HDOP : 1.0 excellent"},
                      FieldCase{"excellent_to_2", "2.0", "HDOP : 2.0 excellent"},
                      FieldCase{"good_above_2", "2.05", "HDOP : 2.1 good"},
                      FieldCase{"good_to_5", "5", "HDOP : 5.0 good"},
                      FieldCase{"moderate", "5.1", "HDOP : 5.1 moderate"},
                      FieldCase{"moderate_to_10", "10.04", "HDOP : 10.0 moderate"},
                      FieldCase{"fair", "19.99", "HDOP : 20.0 fair"},
                      FieldCase{"poor", "20.1", "HDOP : 20.1 poor"},
                      FieldCase{"no_fix_99_99", "99.99", "HDOP : 100.0 poor"},
                      FieldCase{"point_first", ".5", "HDOP : 0.5 ideal"},
                      FieldCase{"no_exponent", "1e5", "HDOP : 1.0 excellent"},
                      FieldCase{"huge", "1234567890123456789", "HDOP : 9999.9+ poor"},
                      FieldCase{"largest_shown", "9999.94", "HDOP : 9999.9 poor"},
                      FieldCase{"empty", "", "HDOP : "},
                      FieldCase{"not_a_number", "x1.2", "HDOP : "},
                      FieldCase{"signed", "-1.0", "HDOP : "}),
    CaseName());

// The cells of `row` drawn since the console was reset, '.' for each cell not drawn, up to the
// last one drawn.
std::string drawn_cells(int row) {
    std::string cells;
    for (const RecordedCell& cell : console.cells[row])
        cells += cell.drawn() ? cell.character : '.';
    // If no cell was drawn, find_last_not_of returns npos, and adding 1 wraps it to 0, which gives
    // an empty string.
    return cells.substr(0, cells.find_last_not_of('.') + 1);
}

TEST_F(StatusRows, DrawOnlyTheCellsThatChange) {
    // Labels come first, so the later calls have something to compare with; the blanks behind them
    // count as drawn too.
    show_status_labels();
    EXPECT_EQ(console.text(FIX_QUALITY_ROW), "Fix :        Sats : ");
    EXPECT_EQ(console.text(HDOP_ROW), "HDOP : ");
    EXPECT_EQ(console.text(LOCAL_DATE_ROW), "Date : ");
    // Forgets the recorded cells only. From here on drawn_cells shows just what the calls after
    // each reset have drawn.
    reset_console();
    strcpy(GPGGA[5], "2");
    strcpy(GPGGA[6], "11");
    strcpy(GPGGA[7], "1.2");
    strcpy(GPRMC[0], "120000");
    strcpy(GPRMC[8], "150612");
    show_fix_quality();
    show_hdop();
    show_local_date();
    // The value starts in cell 6 and the count in cell 20. The blanks that pad "DGPS" are missing
    // because the label row already had blanks there.
    EXPECT_EQ(drawn_cells(FIX_QUALITY_ROW), "......DGPS..........11") << "values beside labels";
    EXPECT_EQ(drawn_cells(HDOP_ROW), ".......1.2 excellent");
    EXPECT_EQ(drawn_cells(LOCAL_DATE_ROW), ".......2012-06-15");

    reset_console();
    show_fix_quality();
    show_hdop();
    show_local_date();
    for (const int row : {FIX_QUALITY_ROW, HDOP_ROW, LOCAL_DATE_ROW})
        EXPECT_EQ(drawn_cells(row), "") << "row " << row << " is drawn again unchanged";

    // "DGPS" to "GPS" changes four cells, the last one to a blank. From 1.2 to 1.3 only cell 9
    // differs, and from the 15th to the 16th only cell 16. Nothing was reset since the unchanged
    // pass, which drew nothing.
    strcpy(GPGGA[5], "1");
    strcpy(GPGGA[7], "1.3");
    strcpy(GPRMC[8], "160612");
    show_fix_quality();
    show_hdop();
    show_local_date();
    EXPECT_EQ(drawn_cells(FIX_QUALITY_ROW), "......GPS ") << "a shorter name blanks its tail";
    EXPECT_EQ(drawn_cells(HDOP_ROW), ".........3");
    EXPECT_EQ(drawn_cells(LOCAL_DATE_ROW), "................6");
}

TEST_F(StatusRows, DateIsBlankedWhenItCannotBeTrusted) {
    show_status_labels();
    // 20:30 UTC plus 3:30 is midnight, so the local date is one day ahead of the field: 31
    // December 2026 becomes 1 January 2027, carrying through day, month and year.
    strcpy(GPRMC[0], "203000.00");
    strcpy(GPRMC[8], "311226");
    show_local_date();
    EXPECT_EQ(console.text(LOCAL_DATE_ROW), "Date : 2027-01-01");
    // There is no day 32. The ten cells of the old date are overwritten with blanks, so no stale
    // date stays beside the label.
    strcpy(GPRMC[8], "321226");
    show_local_date();
    EXPECT_EQ(console.text(LOCAL_DATE_ROW), "Date : " + std::string(10, ' '));
}

TEST_F(StatusRows, VoidFixSaysNoFixAndGreysThePosition) {
    strcpy(GPRMC[1], "V");
    // The status has to be shown before the position lines are drawn, as it is here, for them to
    // appear in grey.
    show_fix_status();
    EXPECT_EQ(console.text(VOID_FIX_ROW), "NO FIX");
    EXPECT_EQ(console.cells[VOID_FIX_ROW][0].glyph_colour, RGB565_RED);
    EXPECT_EQ(console.cells[VOID_FIX_ROW][0].cell_colour, RGB565_WHITE);
    // Only rows 8 to 11, latitude and longitude, turn grey; the mode, the time and both heights
    // keep their red.
    for (int row = 6; row <= 13; ++row)
        EXPECT_EQ(status_glyph_colour(row), row >= 8 && row <= 11 ? RGB565_GREY : RGB565_RED)
            << "row " << row;
    show_latitude_degree();
    EXPECT_EQ(console.cells[8][0].glyph_colour, RGB565_GREY);

    strcpy(GPRMC[1], "A");
    show_fix_status();
    // Six drawn blanks are expected, not an empty row: the old text has to be painted over.
    EXPECT_EQ(console.text(VOID_FIX_ROW), std::string(6, ' ')) << "NO FIX blanked";
    EXPECT_EQ(status_glyph_colour(8), RGB565_RED);
}

TEST_F(StatusRows, OnlyStatusVIsVoid) {
    // The field must be exactly "V". An empty field, lower case or a longer text starting with V
    // leaves the fix valid, and as "NO FIX" was never drawn there is nothing to blank either.
    for (const char* status : {"A", "", "VV", "v", "D"}) {
        strcpy(GPRMC[1], status);
        show_fix_status();
        EXPECT_EQ(console.text(VOID_FIX_ROW), "") << '"' << status << '"';
        EXPECT_EQ(status_glyph_colour(9), RGB565_RED) << '"' << status << '"';
    }
}
#endif

} // namespace
