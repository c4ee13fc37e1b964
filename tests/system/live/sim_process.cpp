// Spawning the simulator with redirected descriptors and waiting for it with a deadline.
#include "sim_process.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace live_test {

using namespace std::chrono_literals;

std::string scratch_dir(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("gps-live-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

SimProcess::SimProcess(const std::vector<std::string>& args) {
    static int runs = 0;
    const std::string dir = scratch_dir("run" + std::to_string(++runs));
    out_path_ = dir + "/stdout";
    err_path_ = dir + "/stderr";
    int in[2];
    if (::pipe(in) != 0) return;
    std::vector<std::string> all{GPS_SIM};
    all.insert(all.end(), args.begin(), args.end());
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(::open(out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
        ::dup2(::open(err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
        ::close(in[0]);
        ::close(in[1]);
        std::vector<char*> argv;
        for (std::string& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    stdin_fd_ = in[1];
    ::signal(SIGPIPE, SIG_IGN);
}

SimProcess::~SimProcess() {
    close_stdin();
    if (pid_ > 0 && !status_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

void SimProcess::write_stdin(const std::string& text) {
    if (stdin_fd_ >= 0) (void)!::write(stdin_fd_, text.data(), text.size());
}

void SimProcess::close_stdin() {
    if (stdin_fd_ >= 0) ::close(stdin_fd_);
    stdin_fd_ = -1;
}

void SimProcess::terminate() {
    if (pid_ > 0 && !status_) ::kill(pid_, SIGTERM);
}

double SimProcess::resident_mb() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
    return 0;
}

void SimProcess::interrupt() {
    if (pid_ > 0 && !status_) ::kill(pid_, SIGINT);
}

std::optional<int> SimProcess::wait(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!status_ && pid_ > 0) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (std::chrono::steady_clock::now() >= end) break;
        std::this_thread::sleep_for(10ms);
    }
    return status_;
}

std::optional<std::string> SimProcess::stderr_line(const std::string& prefix,
                                                   std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Whether the run had ended before its output was read: then that output is all.
        const bool ended = wait(0ms).has_value();
        // Whole lines only: a line is written in parts, and its end may still be coming.
        const std::string text = err();
        for (const std::string& line : lines(text.substr(0, text.rfind('\n') + 1)))
            if (line.rfind(prefix, 0) == 0) return line;
        if (ended || std::chrono::steady_clock::now() >= end) return std::nullopt;
        std::this_thread::sleep_for(10ms);
    }
}

std::string SimProcess::out() const {
    return file_text(out_path_);
}

std::string SimProcess::err() const {
    return file_text(err_path_);
}

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> lines(const std::string& out) {
    std::vector<std::string> result;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

} // namespace live_test
