// Comparing the rows and reporting a difference for the person reading a CI log.
#include "sim/cli/text_check.h"

#include "sim/expect/expected_text.h"

#include <iostream>

namespace sim {

int check_screen_text(const std::string& expected_path, const std::vector<std::string>& expected,
                      const std::vector<std::string>& shown) {
    const TextComparison c = compare_text(expected, shown);
    if (c.same) return 0;
    std::cerr << "gps-display-sim: the screen differs from " << expected_path << "\n"
              << c.side_by_side << std::flush;
    return screen_differs;
}

} // namespace sim
