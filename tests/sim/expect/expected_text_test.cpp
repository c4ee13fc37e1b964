// Comparing the screen's rows with expected rows: what counts as a difference, how both are
// listed side by side, and reading the file.
#include "sim/expect/expected_text.h"

#include <fstream>
#include <gtest/gtest.h>

namespace sim {
namespace {

// 20 rows of 30 cells, as the screen reader gives them.
std::vector<std::string> screen(std::vector<std::string> rows) {
    rows.resize(20);
    for (auto& r : rows)
        r.resize(30, ' ');
    return rows;
}

struct Case {
    const char* name;
    std::vector<std::string> expected;
    bool same;
};

class CompareText : public ::testing::TestWithParam<Case> {};

TEST_P(CompareText, SeesAsAReader) {
    const auto shown = screen({" 0: 0:29", "", "Latitude Degree : N  35"});
    const TextComparison c = compare_text(GetParam().expected, shown);
    EXPECT_EQ(c.same, GetParam().same);
    EXPECT_EQ(c.side_by_side.empty(), GetParam().same);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CompareText,
    ::testing::Values(
        Case{"trailing_left_out", {" 0: 0:29", "", "Latitude Degree : N  35"}, true},
        Case{"crlf_line_ends", {" 0: 0:29\r", "\r", "Latitude Degree : N  35 \r"}, true},
        Case{"one_character_differs", {" 0: 0:29", "", "Latitude Degree : N  36"}, false},
        Case{"leading_space_matters", {"0: 0:29", "", "Latitude Degree : N  35"}, false},
        Case{"row_missing_on_screen", {" 0: 0:29", "", "Latitude Degree : N  35", "extra"}, false},
        Case{"row_beyond_the_screen",
             {" 0: 0:29", "", "Latitude Degree : N  35",
              "",         "", "",
              "",         "", "",
              "",         "", "",
              "",         "", "",
              "",         "", "",
              "",         "", "row 21"},
             false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CompareText, ListsBothSideBySideMarkingWhatDiffers) {
    const TextComparison c = compare_text({"12:00:01", "same"}, {"12:00:00", "same", "new"});
    EXPECT_EQ(c.side_by_side, "     expected | shown\n"
                              "*  0 12:00:01 | 12:00:00\n"
                              "   1 same     | same\n"
                              "*  2          | new\n");
}

TEST(ReadExpectedText, TakesARowPerLineAndNoBlankEnd) {
    const std::string path = std::string(TEST_DATA_DIR) + "/expected.txt";
    std::ofstream(path) << " 0: 0:29\n\nLatitude\n\n  \n";
    EXPECT_EQ(read_expected_text(path), (std::vector<std::string>{" 0: 0:29", "", "Latitude"}));
}

TEST(ReadExpectedText, NamesAFileItCannotRead) {
    try {
        read_expected_text("/nonexistent/screen.txt");
        FAIL() << "read a missing file";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "/nonexistent/screen.txt: cannot open: No such file or directory");
    }
}

} // namespace
} // namespace sim
