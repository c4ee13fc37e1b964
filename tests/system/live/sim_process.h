// gps-display-sim as a child process of a test: its standard input a pipe the test writes
// to, its output collected in files; Ctrl-C sent as a signal; waits bounded, so that a run
// that does not end fails the test instead of hanging it.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace live_test {

class SimProcess {
  public:
    // Starts GPS_SIM with args (the firmware image first).
    explicit SimProcess(const std::vector<std::string>& args);
    ~SimProcess(); // kills a run that is still going
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    void write_stdin(const std::string& text);
    void close_stdin();
    void interrupt(); // SIGINT, as Ctrl-C in a terminal
    void terminate(); // SIGTERM, as a service manager stops it
    // The run's resident memory now, in MB (0 once it has ended).
    double resident_mb() const;

    // The exit status once the run has ended; none when it did not end within timeout.
    std::optional<int> wait(std::chrono::milliseconds timeout);
    // The first whole line of standard error starting with prefix, once it is there (none after
    // timeout or at the end of the run).
    std::optional<std::string> stderr_line(const std::string& prefix,
                                           std::chrono::milliseconds timeout);

    std::string out() const;
    std::string err() const;

  private:
    pid_t pid_ = -1;
    int stdin_fd_ = -1;
    std::string out_path_, err_path_;
    std::optional<int> status_;
};

// The text of a file ("" when it cannot be read).
std::string file_text(const std::string& path);
// The 20 rows --text printed: the lines of out.
std::vector<std::string> lines(const std::string& out);
// A fresh directory for one test's files.
std::string scratch_dir(const std::string& name);

} // namespace live_test
