// A GdbServer on a free loopback port serving one target from a thread of its own, and the
// programs the tests run on the tiny ARM machine.
#pragma once

#include "sim/gdb/gdb_server.h"

#include <optional>
#include <sstream>
#include <thread>

namespace sim::gdb {

class ServedTarget {
  public:
    explicit ServedTarget(DebugTarget& target)
        : server_(0), thread_([this, &target] { end_ = server_.serve(target, log_); }) {}
    ~ServedTarget() {
        if (thread_.joinable()) thread_.join();
    }

    uint16_t port() const { return server_.port(); }
    // Waits for the session to end.
    SessionEnd end() {
        thread_.join();
        thread_ = std::thread();
        return *end_;
    }
    std::string log() const { return log_.str(); }

  private:
    GdbServer server_;
    std::ostringstream log_;
    std::optional<SessionEnd> end_;
    std::thread thread_;
};

// A counter stored to RAM in a loop:
//   0x100000 mov r1, #0x200000
//   0x100004 mov r0, #0
//   0x100008 add r0, r0, #1     <- loop
//   0x10000c str r0, [r1]
//   0x100010 ldr r2, [r1]
//   0x100014 b   0x100008
inline const std::vector<uint32_t> counter_program = {0xE3A01602, 0xE3A00000, 0xE2800001,
                                                      0xE5810000, 0xE5912000, 0xEAFFFFFB};

} // namespace sim::gdb
