// The memory a debugger's steps cost: the peak resident size of gps-display-sim while
// gdb-multiarch steps 1,000 instructions, and while it continues to a watchpoint's hits,
// beside the same run without a debugger. Goal: within 10 MB of the plain run (a step must
// not make the engine clear and keep its whole translation buffer).
#include "bench/support/verdict.h"
#include "tests/sim/gdb/gdb_client.h"
#include "tests/system/gdb/cli_process.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr double goal_mb = 10;

struct Debugged {
    const char* what;
    const char* commands;
};

constexpr Debugged sessions[] = {
    {"1,000 stepi", "stepi 1000\ndetach\n"},
    {"3 watchpoint hits", "watch *(int *)&y_text\ncontinue\ncontinue\ncontinue\ndelete\ndetach\n"},
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: gdb_step_memory SIMULATOR FIRMWARE.elf NMEA-FILE\n");
        return 2;
    }
    const std::vector<std::string> run = {argv[1], argv[2], "--nmea", argv[3], "--seconds", "2"};
    system_test::CliProcess plain(run);
    plain.wait();
    const double plain_mb = plain.peak_rss_kb() / 1024.0;
    for (const Debugged& session : sessions) {
        std::vector<std::string> args = run;
        args.insert(args.end(), {"--gdb", "0"});
        system_test::CliProcess debugged(args);
        const auto port = debugged.gdb_port();
        if (!port) {
            std::fprintf(stderr, "gdb_step_memory: no GDB server: %s\n", debugged.err().c_str());
            return 1;
        }
        const auto start = std::chrono::steady_clock::now();
        sim::gdb::run_gdb(*port, session.commands, "", argv[2]);
        const double host_s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        debugged.wait();
        const double mb = debugged.peak_rss_kb() / 1024.0;
        const std::string figure = std::string("peak RSS with ") + session.what;
        std::printf("%s: %.1f MB against %.1f MB without a debugger, +%.1f MB (goal <= %.0f MB), "
                    "session %.2f s %s\n",
                    figure.c_str(), mb, plain_mb, mb - plain_mb, goal_mb, host_s,
                    bench::verdict(mb - plain_mb <= goal_mb, figure));
    }
    return 0;
}
