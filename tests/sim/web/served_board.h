// Test fixture pieces: the web server on a free loopback port over a FakeBoard, and a way to
// run a command (curl, node) and keep what it printed.
#pragma once

#include "sim/web/web_server.h"
#include "tests/sim/web/fake_board.h"

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace sim::web::test {

struct ServedBoard {
    WebSession session;
    FakeBoard board{session};
    WebServer server{session};
    int port = server.start("127.0.0.1", 0);
    std::string url = "http://127.0.0.1:" + std::to_string(port);
};

struct CommandResult {
    int exit_status;
    std::string out;
};

inline CommandResult run_command(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {-1, {}};
    std::string out;
    char buffer[65536];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

} // namespace sim::web::test
