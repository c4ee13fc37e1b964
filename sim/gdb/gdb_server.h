// A GDB remote serial protocol server on 127.0.0.1: it waits for the debugger, then serves one
// session at a time over a DebugTarget until the debugger detaches, kills the run or goes away.
#pragma once

#include "sim/gdb/connection.h"
#include "sim/gdb/debug_target.h"

#include <cstdint>
#include <future>
#include <ostream>
#include <vector>

namespace sim::gdb {

enum class SessionEnd {
    detached,     // D: the run goes on without the debugger
    killed,       // k or vKill: the run ends
    disconnected, // the connection dropped
    run_ended,    // the run ended on its own side while the target was halted
};

class GdbServer {
  public:
    // Listens at once, so the debugger can connect as soon as this returns; port 0 takes a
    // free port. Throws std::runtime_error when the port cannot be had.
    explicit GdbServer(uint16_t port);
    uint16_t port() const { return listener_.port(); }

    // For a run that does not wait for the debugger: true when one is connecting, so that the
    // run loop can halt at the end of a slice and call serve(). One poll(), no waiting.
    bool debugger_waiting() const { return listener_.pending(0); }

    // Waits for the debugger and serves it; the target stays halted except while the debugger
    // continues or steps it. A second debugger meanwhile is refused with the reason, off the
    // session's thread.
    // Messages for the user (waiting, connected, refused, how the session ended) go to `log`;
    // what that end means for the run is the caller's to say. It may be called again for the
    // next debugger.
    SessionEnd serve(DebugTarget& target, std::ostream& log);

  private:
    Listener listener_;
    // Second debuggers being answered, each on a thread of its own: a refusal waits up to a
    // second for the client's first packet, which must not hold up the session (nor the board
    // it runs). Declared after the listener: they end before it closes.
    std::vector<std::future<void>> refusals_;
};

} // namespace sim::gdb
