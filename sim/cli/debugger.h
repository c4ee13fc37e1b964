// --gdb PORT, --gdb-wait and --gdb-once: the GDB server on 127.0.0.1 as a participant of the
// run loop, as gdb-multiarch uses OpenOCD on the board. By default the run starts halted at
// the reset vector (as `reset halt`) and waits for the debugger; with --no-gdb-wait it runs at
// once and halts when one connects. As with a probe, the run goes on after a detach or a lost
// connection and the next debugger halts it where it is; --gdb-once serves one debugger, whose
// loss ends the run. While a debugger may come, the run never ends for lack of input.
#pragma once

#include "sim/gdb/gdb_server.h"
#include "sim/machine/gdb_target.h"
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

class Debugger {
  public:
    // Listens at once, so that a port in use fails before anything runs.
    explicit Debugger(const GdbOptions& options);

    // Attaches to the machine's CPU (before its first run), its runs taking part in `loop`.
    void join(Machine& machine, DebuggedLoop& loop);

    // At a slice boundary of the running board: whether the debugger takes it now (the run
    // starts halted for it, or a debugger is connecting). One poll(), no waiting.
    bool wants_board() const;
    // Serves debuggers while they hold the board: nothing when the board runs on without one,
    // or the run's end (the debugger killed it, --gdb-once lost it, the run ended meanwhile).
    std::optional<RunResult> take_board();
    // Whether a debugger may still come (not after --gdb-once's has gone).
    bool may_attach() const { return server_.has_value(); }

  private:
    std::optional<gdb::GdbServer> server_; // closed after --gdb-once's debugger detaches
    std::optional<GdbTarget> target_;
    bool wait_;
    bool once_;
};

} // namespace sim
