// The summary line's words.
#include "sim/cli/summary_line.h"

#include <cstdio>

namespace sim {

std::string summary_line(const Machine& machine, const RunResult& result) {
    char figures[96];
    std::snprintf(figures, sizeof figures, "%.3f s emulated, %llu cycles", machine.seconds(),
                  static_cast<unsigned long long>(machine.cycles()));
    const auto options = machine.build_options();
    return std::string(figures) + " (" + result.reason + "); " +
           (options ? "built with " + *options : "the image records no build options");
}

} // namespace sim
