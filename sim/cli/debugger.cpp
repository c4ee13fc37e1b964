// The debugger's sessions inside the run loop: serve the debugger while it holds the board,
// let the board run on after a detach or a lost connection (the next debugger halts it where
// it is), end the run when the debugger kills it; with --gdb-once, a lost connection ends the
// run too and a detach closes the server.
#include "sim/cli/debugger.h"

#include <iostream>

namespace sim {

void add_gdb_options(CLI::App& app, GdbOptions& options) {
    app.add_option("--gdb", options.port,
                   "serve GDB's remote protocol on 127.0.0.1:PORT (target remote :PORT); the "
                   "run then ends only at --seconds, kill, Ctrl-C or (--gdb-once) a disconnect");
    app.add_flag_callback(
        "--gdb-wait", [&options] { options.wait = true; },
        "with --gdb: start halted at the reset vector until the debugger continues (the "
        "default)");
    app.add_flag_callback(
        "--no-gdb-wait", [&options] { options.wait = false; },
        "with --gdb: run at once and halt when a debugger connects");
    app.add_flag("--gdb-once", options.once,
                 "with --gdb: serve one debugger; the run ends when its connection is lost, and "
                 "goes on without a server after it detaches");
}

Debugger::Debugger(const GdbOptions& options)
    : server_(std::in_place, *options.port), wait_(options.wait), once_(options.once) {
    if (!wait_)
        std::cerr << "gdb: listening on 127.0.0.1:" << server_->port()
                  << ", the board runs until a debugger connects" << std::endl;
}

void Debugger::join(Machine& machine, DebuggedLoop& loop) {
    target_.emplace(machine, loop);
}

bool Debugger::wants_board() const {
    return server_ && (wait_ || server_->debugger_waiting());
}

std::optional<RunResult> Debugger::take_board() {
    const auto ended_by_debugger = [](const char* why) {
        RunResult r{RunResult::End::interrupted};
        r.reason = why;
        return r;
    };
    wait_ = false; // only the run's start waits
    const gdb::SessionEnd end = server_->serve(*target_, std::cerr);
    if (end == gdb::SessionEnd::killed)
        return target_->ended().value_or(ended_by_debugger("ended by the debugger"));
    if (end == gdb::SessionEnd::disconnected && once_) {
        std::cerr << "gdb: the run ends" << std::endl;
        return target_->ended().value_or(
            ended_by_debugger("the connection to the debugger was lost"));
    }
    if (target_->ended()) return target_->ended();
    if (once_) {
        std::cerr << "gdb: the run goes on" << std::endl;
        server_.reset();
    } else {
        std::cerr << "gdb: the run goes on; the next debugger on 127.0.0.1:" << server_->port()
                  << " halts it where it is" << std::endl;
    }
    return std::nullopt;
}

} // namespace sim
