// gdb-multiarch as a person runs it against the server: batch mode, a command file (after
// `target remote`, or all of it given), and everything it printed.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <unistd.h>

namespace sim::gdb {

// Runs gdb-multiarch on a command file of this text; returns what it printed. `launcher` goes
// in front of the command line; `program` is the file GDB loads (its symbols).
inline std::string run_gdb_script(const std::string& script, const std::string& launcher = "",
                                  const std::string& program = "") {
    char path[] = "/tmp/gdb-commands-XXXXXX";
    const int fd = mkstemp(path);
    {
        std::ofstream file(path);
        file << script;
    }
    FILE* pipe = popen(
        (launcher + "gdb-multiarch --batch -nx -x " + path + " " + program + " 2>&1").c_str(), "r");
    std::string output;
    std::array<char, 4096> buffer;
    size_t n;
    while (pipe != nullptr && (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), n);
    if (pipe != nullptr) pclose(pipe);
    close(fd);
    unlink(path);
    return output;
}

// Runs gdb-multiarch with these commands after `target remote`; returns what it printed.
inline std::string run_gdb(uint16_t port, const std::string& commands,
                           const std::string& launcher = "", const std::string& program = "") {
    return run_gdb_script("set pagination off\nset confirm off\ntarget remote 127.0.0.1:" +
                              std::to_string(port) + '\n' + commands,
                          launcher, program);
}

inline bool has(const std::string& output, const std::string& pattern) {
    return std::regex_search(output, std::regex(pattern));
}

} // namespace sim::gdb
