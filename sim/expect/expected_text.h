// Checking the screen's text rows against a file of the rows a script expects, with a
// side-by-side listing of both for the person reading a failed CI log.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace sim {

struct TextComparison {
    bool same;
    // Empty when same; otherwise a header and one line per row: a '*' on rows that differ,
    // the row number, the expected row and the shown one side by side.
    std::string side_by_side;
};

// Rows are compared without trailing spaces (an editor may strip them) or a CR at the end
// (a file written on Windows); a missing row is an empty one.
TextComparison compare_text(const std::vector<std::string>& expected,
                            const std::vector<std::string>& shown);
// The largest file of expected rows (20 rows of 30 cells are well under 1 KB).
inline constexpr size_t max_expected_bytes = 64 * 1024;
// The rows of a regular file of at most max_expected_bytes, one per line; std::runtime_error
// naming the file when it cannot be read, is not a regular file or is larger.
std::vector<std::string> read_expected_text(const std::string& path);

} // namespace sim
