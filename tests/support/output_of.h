// What a shell command prints on its standard output, for tests that drive real tools (tmux,
// curl, ImageMagick) and read back what they say.
#pragma once

#include <cstdio>
#include <string>

namespace test_support {

inline std::string output_of(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

} // namespace test_support
