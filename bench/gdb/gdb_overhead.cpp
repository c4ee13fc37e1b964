// Host time of a 10 s run of the firmware with gdb-multiarch attached through the GDB server
// (target remote, continue, the run to its end, no breakpoint) beside the same run without a
// debugger, measured side by side: the debugged run's time is that of its continue alone, so
// GDB's own start does not count. Goal: at most 1.1 times the plain run.
#include "bench/support/verdict.h"
#include "sim/gdb/forwarding_target.h"
#include "sim/machine/gdb_target.h"
#include "tests/sim/gdb/gdb_client.h"
#include "tests/sim/gdb/served_target.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

using Clock = std::chrono::steady_clock;
constexpr double run_seconds = 10;
constexpr double goal = 1.1;
// The best of each, taken in turns: a run is a fifth of a second, and on a shared machine
// one round in three or four meets another program's burst.
constexpr int rounds = 9;

std::vector<uint8_t> file_bytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The machine's GDB target, timing the continues GDB asks for.
class TimedTarget final : public sim::gdb::ForwardingTarget {
  public:
    using ForwardingTarget::ForwardingTarget;
    sim::gdb::StopReason resume(const sim::gdb::StopPoints& points,
                                const std::function<bool()>& stop_requested) override {
        const auto start = Clock::now();
        const auto stop = ForwardingTarget::resume(points, stop_requested);
        running += Clock::now() - start;
        return stop;
    }

    Clock::duration running{};
};

struct Run {
    double host_seconds;
    uint64_t cycles;
};

Run plain(const char* elf, const std::vector<uint8_t>& nmea) {
    sim::Machine m(elf);
    m.connect_nmea(nmea, sim::Pace::receiver);
    const auto start = Clock::now();
    m.run_for(run_seconds);
    return {std::chrono::duration<double>(Clock::now() - start).count(), m.cycles()};
}

Run debugged(const char* elf, const std::vector<uint8_t>& nmea) {
    sim::Machine m(elf);
    m.connect_nmea(nmea, sim::Pace::receiver);
    sim::GdbTarget target(m, run_seconds);
    TimedTarget timed(target);
    {
        sim::gdb::ServedTarget served(timed);
        sim::gdb::run_gdb(served.port(), "continue\n", "", elf);
        served.end();
    }
    return {std::chrono::duration<double>(timed.running).count(), m.cycles()};
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gdb_overhead FIRMWARE.elf NMEA-FILE\n");
        return 2;
    }
    const std::vector<uint8_t> nmea = file_bytes(argv[2]);
    Run best_plain{1e9, 0}, best_debugged{1e9, 0};
    for (int i = 0; i < rounds; ++i) {
        const Run p = plain(argv[1], nmea);
        const Run d = debugged(argv[1], nmea);
        if (p.host_seconds < best_plain.host_seconds) best_plain = p;
        if (d.host_seconds < best_debugged.host_seconds) best_debugged = d;
    }
    const double ratio = best_debugged.host_seconds / best_plain.host_seconds;
    std::printf("gdb attached, no breakpoint, %.0f s run: %.1f ms against %.1f ms without: "
                "%.2fx (goal <= %.1fx) %s\n",
                run_seconds, best_debugged.host_seconds * 1e3, best_plain.host_seconds * 1e3, ratio,
                goal, bench::verdict(ratio <= goal, "gdb attached against none"));
    if (best_debugged.cycles != best_plain.cycles)
        std::printf("  cycles differ: %llu with gdb, %llu without\n",
                    static_cast<unsigned long long>(best_debugged.cycles),
                    static_cast<unsigned long long>(best_plain.cycles));
    return 0;
}
