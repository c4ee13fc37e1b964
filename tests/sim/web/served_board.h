// Test fixture pieces: the web server on a free loopback port over a FakeBoard, a way to run a
// command (curl, node) and keep what it printed, and curl's status for a request.
#pragma once

#include "sim/web/web_server.h"
#include "tests/sim/web/driver_stream.h"
#include "tests/sim/web/fake_board.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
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

// The HTTP status of a curl request; in `args`, URL stands for the server and TOKEN for the
// driving page's token.
inline std::string status_of(const ServedBoard& served, const std::string& token,
                             std::string args) {
    for (const auto& [name, value] : {std::pair{"URL", served.url}, std::pair{"TOKEN", token}})
        for (std::size_t at; (at = args.find(name)) != std::string::npos;)
            args.replace(at, std::string(name).size(), value);
    return run_command("curl -s -o /dev/null -w '%{http_code}' " + args).out;
}

inline std::string drive(const ServedBoard& served, const DriverStream& stream) {
    return status_of(served, stream.token(),
                     "-H 'X-Driver-Token: TOKEN' --data-binary '' URL/api/control");
}

// A request body in a file of its own, for curl's --data-binary @FILE; named after this
// process too, since CTest runs the cases side by side.
inline std::string body_file(const std::string& name, const std::string& body) {
    const std::string path = ::testing::TempDir() + "/web-" + std::to_string(getpid()) + "-" + name;
    std::ofstream(path, std::ios::binary) << body;
    return path;
}

// The status of a GET of path, and of a POST of body to path from the driving page.
inline std::string get_status(const ServedBoard& served, const std::string& path) {
    return status_of(served, "", "URL" + path);
}
inline std::string post_status(const ServedBoard& served, const DriverStream& driver,
                               const std::string& path, const std::string& body = "") {
    return status_of(served, driver.token(),
                     "-H 'X-Driver-Token: TOKEN' -H 'Content-Type: text/plain' --data-binary @" +
                         body_file(path.substr(path.rfind('/') + 1), body) + " URL" + path);
}

} // namespace sim::web::test
