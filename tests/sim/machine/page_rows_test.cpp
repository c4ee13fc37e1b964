// The page record's reading of a screen: the time row as drawn, the mode and the position
// values after their labels, "-" for what shows nothing, the status rows where they show, and
// the line a page makes.
#include "sim/machine/page_record.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct RowsCase {
    const char* name;
    std::vector<std::string> rows; // text rows 6 to 11 (mode, time, latitude, longitude)
    const char* read;
};

void PrintTo(const RowsCase& c, std::ostream* out) {
    *out << c.name;
}

// Twenty rows of 30 cells, rows 6 to 11 from the case.
std::vector<std::string> screen(const std::vector<std::string>& page_rows) {
    std::vector<std::string> text(20, std::string(30, ' '));
    for (size_t k = 0; k < page_rows.size(); ++k)
        text[6 + k] = (page_rows[k] + std::string(30, ' ')).substr(0, 30);
    return text;
}

class PageRows : public testing::TestWithParam<RowsCase> {};

TEST_P(PageRows, ReadAsTheyShow) {
    EXPECT_EQ(sim::page_rows(screen(GetParam().rows)), GetParam().read);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, PageRows,
    testing::Values(
        RowsCase{"fix",
                 {"A", "23:59:36", "Latitude Degree : N  35", "Latitude Minute : 41.2110",
                  "Longitude Degree : E   51", "Longitude Minute : 23.5450"},
                 "23:59:36 A N 35 41.2110 E 51 23.5450"},
        RowsCase{"padded_time",
                 {"D", " 0: 5: 9", "Latitude Degree : S   4", "Latitude Minute :  0.5000",
                  "Longitude Degree : W  105", "Longitude Minute : 59.9999"},
                 " 0: 5: 9 D S 4 0.5000 W 105 59.9999"},
        RowsCase{"blank_mode_row",
                 {"", "12:35:29", "Latitude Degree :    0 ", "Latitude Minute :  0.0000",
                  "Longitude Degree :     0 ", "Longitude Minute :  0.0000"},
                 "12:35:29 - 0 0.0000 0 0.0000"},
        RowsCase{"white_page", {}, "- - - - - -"},
        RowsCase{"unreadable_cell",
                 {"A", "23:59:36", "Latitude Degree : N  35", "Latitude Minute : 41.2?10",
                  "Longitude Degree : E   51", "Longitude Minute : 23.5450"},
                 "23:59:36 A N 35 41.2?10 E 51 23.5450"}),
    [](const auto& info) { return std::string(info.param.name); });

// The rows an image with the status rows adds (0, 1, 5, 14), after the position: each whole,
// blanks in runs made one, "-" for one that shows nothing; nothing at all while all are blank.
TEST(PageRows, EndInTheStatusRowsWhereTheyShow) {
    const std::vector<std::string> fix = {"A",
                                          "23:59:36",
                                          "Latitude Degree : N  35",
                                          "Latitude Minute : 41.2110",
                                          "Longitude Degree : E   51",
                                          "Longitude Minute : 23.5450"};
    std::vector<std::string> text = screen(fix);
    text[0] = "Fix : GPS    Sats : 09        ";
    text[1] = "HDOP : 0.9 ideal              ";
    text[5] = "Date : 2026-12-23             ";
    EXPECT_EQ(sim::page_rows(text), "23:59:36 A N 35 41.2110 E 51 23.5450 | Fix : GPS Sats : 09 | "
                                    "HDOP : 0.9 ideal | Date : 2026-12-23 | -");
    text = screen(fix);
    text[14] = "NO FIX                        ";
    EXPECT_EQ(sim::page_rows(text), "23:59:36 A N 35 41.2110 E 51 23.5450 | - | - | - | NO FIX");
}

TEST(PageLineText, IsStampedAndNumbered) {
    EXPECT_EQ(sim::to_text(sim::PageDrawn{17, 3.2663321, "23:59:36 A N 35 41.2110 E 51 23.5450"}),
              "[    3.266332] page 17: 23:59:36 A N 35 41.2110 E 51 23.5450");
}

} // namespace
