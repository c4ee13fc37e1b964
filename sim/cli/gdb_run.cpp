// The run under the GDB server: serve the debugger while the target is halted, run on after a
// detach or a lost connection (the next debugger halts the board where it is), end when the
// debugger kills the run; with --gdb-once, a lost connection ends the run too and a detach
// closes the server.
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
    app.add_flag("--gdb-once", options.once,
                 "with --gdb: serve one debugger; the run ends when its connection is lost, and "
                 "goes on without a server after it detaches");
}

GdbRun::GdbRun(const GdbOptions& options)
    : server_(std::in_place, *options.port), wait_(options.wait), once_(options.once) {}

RunResult GdbRun::run(Machine& machine, double seconds) {
    GdbTarget target(machine, seconds);
    const auto ended_by_debugger = [](const char* why) {
        RunResult r{RunResult::End::interrupted};
        r.reason = why;
        return r;
    };
    if (!wait_)
        std::cerr << "gdb: listening on 127.0.0.1:" << server_->port()
                  << ", the board runs until a debugger connects" << std::endl;
    for (bool serve = wait_;; serve = true) {
        if (serve) {
            const gdb::SessionEnd end = server_->serve(target, std::cerr);
            if (end == gdb::SessionEnd::killed)
                return target.ended().value_or(ended_by_debugger("ended by the debugger"));
            if (end == gdb::SessionEnd::disconnected && once_) {
                std::cerr << "gdb: the run ends" << std::endl;
                return target.ended().value_or(
                    ended_by_debugger("the connection to the debugger was lost"));
            }
            if (once_) {
                std::cerr << "gdb: the run goes on" << std::endl;
                server_.reset();
            } else {
                std::cerr << "gdb: the run goes on; the next debugger on 127.0.0.1:"
                          << server_->port() << " halts it where it is" << std::endl;
            }
        }
        const RunResult r =
            target.run_on([this] { return server_ && server_->debugger_waiting(); });
        if (r.end != RunResult::End::interrupted) return r;
    }
}

} // namespace sim
