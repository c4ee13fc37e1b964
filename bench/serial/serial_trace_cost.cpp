// Host time of a firmware run with the serial pins traced (--vcd --vcd-pins serial) against
// the same run without a trace, measured side by side, printed beside its goal.
#include "bench/support/verdict.h"
#include "sim/machine/machine.h"
#include "sim/pin_trace/pin_trace.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr double emulated_seconds = 60;
constexpr int rounds = 3; // each way; the fastest of each counts
constexpr double goal_ratio = 1.2;

std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw sim::SimError(path + ": cannot open");
    return {std::istreambuf_iterator<char>(in), {}};
}

// Host seconds of one run at the receiver's pace, traced to `vcd` when it is given.
double run_once(const std::string& elf, const std::vector<uint8_t>& nmea,
                const std::optional<std::string>& vcd) {
    sim::Machine machine(elf);
    machine.connect_nmea(nmea, sim::Pace::receiver, true);
    std::ofstream out;
    std::unique_ptr<sim::PinTrace> trace;
    if (vcd) {
        out.open(*vcd);
        trace = machine.trace_pins(out, sim::trace::TimeWindow{}, sim::trace::BusStyle::vector,
                                   sim::TracedPins::serial);
    }
    const auto start = std::chrono::steady_clock::now();
    const sim::RunResult r = machine.run_for(emulated_seconds);
    if (trace) trace->finish();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (r.faulted()) throw sim::SimError(r.reason);
    return took.count();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s FIRMWARE.elf NMEA TRACE.vcd\n", argv[0]);
        return 2;
    }
    try {
        const std::vector<uint8_t> nmea = read_file(argv[2]);
        double bare = 1e9, traced = 1e9;
        for (int i = 0; i < rounds; ++i) {
            bare = std::min(bare, run_once(argv[1], nmea, std::nullopt));
            traced = std::min(traced, run_once(argv[1], nmea, std::string(argv[3])));
        }
        const double ratio = traced / bare;
        std::printf("%-56s %8.3f s\n", "host time, 60 s at receiver pace (repeat), no trace", bare);
        std::printf("%-56s %8.3f s\n", "host time, the same with RXD0 and TXD0 traced", traced);
        std::printf("%-56s %8.2f x   goal <= %.1f x  %s\n", "serial pin trace against none", ratio,
                    goal_ratio,
                    bench::verdict(ratio <= goal_ratio, "serial pin trace against none"));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
}
