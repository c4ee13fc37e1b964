// Figures of the image with the status rows (GPS_PAGE=status) beside the default image, in the
// same runs: the cycles of a page redraw over the samples whose fix changes least and most, at
// poll pace, where both images draw the same passes; their mean against the default's and the
// dearest single pass against the default's same pass (the first, where every status value is
// drawn), each at most 1.10. Each figure is printed beside its goal.
#include "bench/support/pass_runs.h"
#include "bench/support/verdict.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr double redraw_goal = 1.10;

void figures(const std::string& default_elf, const std::string& status_elf,
             const std::string& data_dir) {
    std::printf("%-44s %12s %12s %-7s %-10s\n", "figure", "default", "status", "unit", "goal");
    for (const char* sample : {"sample-1hz", "month-end-1hz"}) {
        const std::string path = data_dir + "/" + sample + ".nmea";
        const std::vector<uint64_t> plain =
            bench::redraw_cycles(default_elf, path, sim::Pace::poll);
        const std::vector<uint64_t> status =
            bench::redraw_cycles(status_elf, path, sim::Pace::poll);
        if (plain.size() != status.size())
            throw std::runtime_error(std::string(sample) + ": the images drew other passes");
        const double ratio = bench::mean(status) / bench::mean(plain);
        double dearest = 0;
        for (size_t k = 0; k < plain.size(); ++k)
            dearest = std::max(dearest, double(status[k]) / double(plain[k]));
        const std::string what = std::string("page redraw, ") + sample + " (poll pace)";
        std::printf("%-44s %12.0f %12.0f %-7s\n", what.c_str(), bench::mean(plain),
                    bench::mean(status), "cycles");
        const std::string against = std::string("  status / default, ") + sample;
        std::printf("%-44s %12s %12.3f %-7s %-10s %s\n", against.c_str(), "-", ratio, "x",
                    "<= 1.10", bench::verdict(ratio <= redraw_goal, against));
        const std::string dearest_name = std::string("  dearest pass / default's, ") + sample;
        std::printf("%-44s %12s %12.3f %-7s %-10s %s\n", dearest_name.c_str(), "-", dearest, "x",
                    "<= 1.10", bench::verdict(dearest <= redraw_goal, dearest_name));
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s DEFAULT.elf STATUS.elf DATA_DIR\n", argv[0]);
        return 2;
    }
    try {
        figures(argv[1], argv[2], argv[3]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "status figures: %s\n", error.what());
        return 1;
    }
}
