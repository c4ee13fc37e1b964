// Spawning gps-display-sim and reading back what it printed.
#include "cli_process.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <regex>
#include <spawn.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace system_test {
namespace {

std::string temp_path(const char* what) {
    std::string path = "/tmp/gps-display-sim-" + std::string(what) + "-XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd < 0) throw std::runtime_error("cannot make " + path);
    close(fd);
    return path;
}

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

CliProcess::CliProcess(const std::vector<std::string>& args)
    : out_path_(temp_path("out")), err_path_(temp_path("err")) {
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, out_path_.c_str(), O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, err_path_.c_str(), O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int err = posix_spawn(&pid_, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (err != 0) throw std::runtime_error("cannot start " + args[0]);
}

CliProcess::~CliProcess() {
    if (!status_) {
        kill(pid_, SIGKILL);
        wait();
    }
    unlink(out_path_.c_str());
    unlink(err_path_.c_str());
}

std::optional<uint16_t> CliProcess::gdb_port() {
    static const std::regex waiting("^gdb: [a-z ]+ 127\\.0\\.0\\.1:([0-9]+)");
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < give_up) {
        std::smatch m;
        const std::string text = err();
        if (std::regex_search(text, m, waiting)) return static_cast<uint16_t>(std::stoi(m[1]));
        int status;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

void CliProcess::interrupt() {
    if (!status_) kill(pid_, SIGINT);
}

int CliProcess::wait() {
    if (!status_) {
        int status = 0;
        rusage usage{};
        wait4(pid_, &status, 0, &usage);
        peak_rss_kb_ = usage.ru_maxrss;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return *status_;
}

std::string CliProcess::out() const {
    return contents(out_path_);
}

std::string CliProcess::err() const {
    return contents(err_path_);
}

std::optional<uint64_t> CliProcess::cycles() const {
    static const std::regex summary(" ([0-9]+) cycles \\(");
    std::smatch m;
    const std::string text = err();
    if (!std::regex_search(text, m, summary)) return std::nullopt;
    return std::stoull(m[1]);
}

} // namespace system_test
