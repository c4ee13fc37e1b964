// gps-display-sim as a process of its own, as a person starts it beside gdb-multiarch: its
// standard output and error in files, the port its GDB server listens on, its exit status.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace system_test {

class CliProcess {
  public:
    explicit CliProcess(const std::vector<std::string>& args);
    ~CliProcess(); // kills a process still running
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    // The port of "gdb: waiting for the debugger on 127.0.0.1:PORT" (or "listening on"), once
    // printed (nullopt
    // when the process ends or 30 s pass without it).
    std::optional<uint16_t> gdb_port();
    // SIGINT, as Ctrl-C in the terminal the run was started in.
    void interrupt();
    // Waits for the end; the exit status (-1 for a signal).
    int wait();
    // Once it has ended: the most memory it held resident, in kB.
    long peak_rss_kb() const { return peak_rss_kb_; }
    std::string out() const;
    std::string err() const;
    // The cycle count of the summary line: "... 478917754 cycles (time limit)".
    std::optional<uint64_t> cycles() const;

  private:
    std::string out_path_, err_path_;
    pid_t pid_ = -1;
    std::optional<int> status_;
    long peak_rss_kb_ = 0;
};

} // namespace system_test
