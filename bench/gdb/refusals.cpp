// How fast the GDB server answers what it refuses or what others hold up, with the firmware on
// the virtual board: `?` from the attached debugger while 20 second debuggers connect and stay
// silent (goal: within 50 ms), and a breakpoint two bytes into an instruction, then a continue
// (goal: a refusal or a stop within 1 s).
#include "bench/support/verdict.h"
#include "sim/machine/gdb_target.h"
#include "tests/sim/gdb/raw_client.h"
#include "tests/sim/gdb/served_target.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gdb_refusals FIRMWARE.elf\n");
        return 2;
    }
    sim::Machine machine(argv[1]);
    sim::GdbTarget target(machine, 1);
    sim::gdb::ServedTarget served(target);
    sim::gdb::RawClient gdb(served.port());
    gdb.exchange("qAttached");

    std::vector<std::unique_ptr<sim::gdb::RawClient>> silent;
    for (int k = 0; k < 20; ++k)
        silent.push_back(std::make_unique<sim::gdb::RawClient>(served.port()));
    auto start = Clock::now();
    const std::string stop = gdb.exchange("?");
    const double answered_ms = ms_since(start);
    const char* figure = "? answered with 20 silent second debuggers";
    std::printf("%s: %.1f ms, reply %s (goal <= 50 ms) %s\n", figure, answered_ms, stop.c_str(),
                bench::verdict(answered_ms <= 50 && stop == "S05", figure));

    char inside[32];
    std::snprintf(inside, sizeof inside, "Z0,%x,4", machine.symbol("main") + 2);
    start = Clock::now();
    const std::string refused = gdb.exchange(inside);
    const std::string next = refused == "OK" ? gdb.exchange("c") : refused;
    const double refused_ms = ms_since(start);
    figure = "breakpoint inside an instruction, then continue";
    std::printf("%s: %.1f ms to \"%s\" (goal: a refusal or a stop within 1000 ms) %s\n", figure,
                refused_ms, next.c_str(),
                bench::verdict(refused_ms <= 1000 && (next[0] == 'E' || next[0] == 'T'), figure));
    gdb.exchange("D");
    served.end();
    return 0;
}
