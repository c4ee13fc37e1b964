// Memory of a firmware that transmits: a program that sends on USART0 at 9600 baud without a
// pause, run for an hour of emulated time, against the same board 10 s in. The board keeps the
// tail of what a USART sent (readers take it as it goes), so the hour's 3.5 MB must not stay.
#include "bench/support/verdict.h"
#include "sim/machine/machine.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

namespace {

constexpr double settled_s = 10;
constexpr double hour_s = 3600;
constexpr double goal_mb = 5;

// The process's resident memory now, in MB (VmRSS of /proc/self/status).
double resident_mb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
    throw sim::SimError("no VmRSS in /proc/self/status");
}

void run(sim::Machine& machine, double until) {
    const sim::RunResult r = machine.run_for(until - machine.seconds());
    if (r.end != sim::RunResult::End::time_limit) throw sim::SimError(r.reason);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s TRANSMITTER.elf\n", argv[0]);
        return 2;
    }
    try {
        sim::Machine machine(argv[1]);
        run(machine, settled_s);
        const double settled = resident_mb();
        run(machine, hour_s);
        const double growth = resident_mb() - settled;
        const uint64_t sent = machine.serial("USART0").transmitted_count();
        const char* what = "RSS growth, 1 h transmitting at 9600 baud";
        std::printf("%-44s %8.2f MB  (%llu characters sent)  goal <= %.0f  %s\n", what, growth,
                    static_cast<unsigned long long>(sent), goal_mb,
                    bench::verdict(growth <= goal_mb, what));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "transmit memory: %s\n", error.what());
        return 1;
    }
}
