// --expect-text: the screen's text rows at the end of a run against a file of the rows a
// script expects.
#pragma once

#include <string>
#include <vector>

namespace sim {

// Exit status of the check: 0 when the rows match; otherwise both are printed side by side
// on standard error and the status is screen_differs.
inline constexpr int screen_differs = 3;
// expected: the rows read from expected_path before the run (read_expected_text).
int check_screen_text(const std::string& expected_path, const std::vector<std::string>& expected,
                      const std::vector<std::string>& shown);

} // namespace sim
