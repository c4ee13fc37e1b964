// The run under the GDB server: serve the debugger while the target is halted, run on after a
// detach (another debugger may connect later), end when it kills the run or goes away.
#include "sim/cli/gdb_run.h"

#include "sim/machine/gdb_target.h"

#include <iostream>

namespace sim {

void add_gdb_options(CLI::App& app, GdbOptions& options) {
    app.add_option("--gdb", options.port,
                   "serve GDB's remote protocol on 127.0.0.1:PORT (target remote :PORT)");
    app.add_flag("--gdb-wait,!--no-gdb-wait", options.wait,
                 "with --gdb: start halted at the reset vector until the debugger continues "
                 "(the default), or run at once and halt when a debugger connects");
}

GdbRun::GdbRun(const GdbOptions& options) : server_(*options.port), wait_(options.wait) {}

RunResult GdbRun::run(Machine& machine, double seconds) {
    GdbTarget target(machine, seconds);
    const auto ended_by_debugger = [](const char* why) {
        RunResult r{RunResult::End::interrupted};
        r.reason = why;
        return r;
    };
    if (!wait_)
        std::cerr << "gdb: listening on 127.0.0.1:" << server_.port()
                  << ", the board runs until a debugger connects" << std::endl;
    for (bool serve = wait_;; serve = true) {
        if (serve) {
            switch (server_.serve(target, std::cerr)) {
            case gdb::SessionEnd::detached:
                break;
            case gdb::SessionEnd::killed:
                return target.ended().value_or(ended_by_debugger("ended by the debugger"));
            case gdb::SessionEnd::disconnected:
                return target.ended().value_or(
                    ended_by_debugger("the connection to the debugger was lost"));
            }
        }
        const RunResult r = target.run_on([this] { return server_.debugger_waiting(); });
        if (r.end != RunResult::End::interrupted) return r;
    }
}

} // namespace sim
