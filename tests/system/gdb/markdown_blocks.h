// The fenced blocks of a Markdown page, for the tests that run what a document shows: each
// block's lines, its info string (```json) and the heading it stands under.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace system_test {

struct FencedBlock {
    std::string heading; // the last heading line before the block ("### With GDB")
    std::string info;    // what follows the opening fence
    std::vector<std::string> lines;
    std::string text() const {
        std::string all;
        for (const auto& line : lines)
            all += line + '\n';
        return all;
    }
};

inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

inline std::vector<FencedBlock> fenced_blocks(const std::string& path) {
    std::ifstream file(path);
    const std::string markdown{std::istreambuf_iterator<char>(file), {}};
    std::vector<FencedBlock> blocks;
    std::string heading;
    bool inside = false;
    for (const auto& line : lines_of(markdown)) {
        if (line.starts_with("```")) {
            if (!inside) blocks.push_back({heading, line.substr(3), {}});
            inside = !inside;
        } else if (inside) {
            blocks.back().lines.push_back(line);
        } else if (line.starts_with("#")) {
            heading = line;
        }
    }
    return blocks;
}

} // namespace system_test
