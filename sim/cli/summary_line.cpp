// The summary line's words.
#include "sim/cli/summary_line.h"

#include <cstdio>
#include <string>

namespace sim {

std::string summary_line(const Machine& machine, const RunResult& result) {
    char figures[96];
    std::snprintf(figures, sizeof figures, "%.3f s emulated, %llu cycles", machine.seconds(),
                  static_cast<unsigned long long>(machine.cycles()));
    const auto options = machine.build_options();
    std::string line = std::string(figures) + " (" + result.reason + "); " +
                       (options ? "built with " + *options : "the image records no build options");
    // An image with the receive ring counts what it dropped in a global of its own.
    if (const auto count = machine.elf().symbol("gps_rx_overflows"))
        line += "; ring overflows " + std::to_string(machine.read32(count->address));
    return line;
}

} // namespace sim
