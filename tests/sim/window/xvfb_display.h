// A private X server (Xvfb) for one test: started on a free display number, named in DISPLAY,
// stopped at the end. present() is false only when Xvfb is not installed.
#pragma once

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace sim::testing {

inline bool on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (size_t start = 0; start <= dirs.size();) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        if (::access((dirs.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

class XvfbDisplay {
  public:
    XvfbDisplay() {
        if (!on_path("Xvfb")) return;
        int fds[2];
        if (::pipe(fds) != 0) return;
        const std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb",         "-displayfd", fd.c_str(), "-screen", "0",
                              "1280x1024x24", "-nolisten",  "tcp",      nullptr};
        // Its standard streams go to /dev/null: a server outliving a crashed test must not hold
        // the test's output pipe open, or CTest waits for it until the test's timeout.
        posix_spawn_file_actions_t streams;
        posix_spawn_file_actions_init(&streams);
        for (int stream : {0, 1, 2})
            posix_spawn_file_actions_addopen(&streams, stream, "/dev/null", O_RDWR, 0);
        ::posix_spawnp(&pid_, "Xvfb", &streams, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&streams);
        ::close(fds[1]);
        // Xvfb writes its display number to the descriptor once it accepts clients.
        pollfd p{fds[0], POLLIN, 0};
        char number[16] = {};
        if (pid_ > 0 && ::poll(&p, 1, 10000) > 0 && ::read(fds[0], number, sizeof number - 1) > 0) {
            name_ = ":" + std::to_string(std::atoi(number));
            ::setenv("DISPLAY", name_.c_str(), 1);
        }
        ::close(fds[0]);
    }
    ~XvfbDisplay() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    static bool installed() { return on_path("Xvfb"); }
    // ":N" once the server runs; empty when it did not start.
    const std::string& name() const { return name_; }

  private:
    pid_t pid_ = -1;
    std::string name_;
};

} // namespace sim::testing
