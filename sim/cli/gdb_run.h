// --gdb PORT, --gdb-wait and --gdb-once: the run under a GDB server on 127.0.0.1, as
// gdb-multiarch uses OpenOCD on the board. By default the run starts halted at the reset vector
// (as `reset halt`) and waits for the debugger; with --no-gdb-wait it runs at once and halts
// when one connects. As with a probe, the run goes on after a detach or a lost connection and
// the next debugger halts it where it is; --gdb-once serves one debugger, whose loss ends the run.
#pragma once

#include "sim/gdb/gdb_server.h"
#include "sim/machine/machine.h"

#include <CLI/CLI.hpp>

#include <cstdint>
#include <memory>
#include <optional>

namespace sim {

struct GdbOptions {
    std::optional<uint16_t> port;
    bool wait = true;
    bool once = false;
};

void add_gdb_options(CLI::App& app, GdbOptions& options);

class GdbRun {
  public:
    // Listens at once, so that a port in use fails before anything runs.
    explicit GdbRun(const GdbOptions& options);

    // The machine's run of `seconds` under the debugger. Ends as the run would without it,
    // or when the debugger ends it, or (--gdb-once) its connection is lost (End::interrupted,
    // with why).
    RunResult run(Machine& machine, double seconds);

  private:
    std::optional<gdb::GdbServer> server_; // closed after --gdb-once's debugger detaches
    bool wait_;
    bool once_;
};

} // namespace sim
