// Normalising rows, comparing them, and laying out both columns.
#include "sim/expect/expected_text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>

namespace sim {

namespace {

std::string normalised(std::string row) {
    while (!row.empty() && (row.back() == ' ' || row.back() == '\r'))
        row.pop_back();
    return row;
}

std::string row_at(const std::vector<std::string>& rows, size_t i) {
    return i < rows.size() ? normalised(rows[i]) : "";
}

std::string padded(std::string s, size_t width) {
    s.resize(std::max(s.size(), width), ' ');
    return s;
}

} // namespace

TextComparison compare_text(const std::vector<std::string>& expected,
                            const std::vector<std::string>& shown) {
    const size_t rows = std::max(expected.size(), shown.size());
    size_t width = std::string("expected").size();
    bool same = true;
    for (size_t i = 0; i < rows; ++i) {
        width = std::max(width, row_at(expected, i).size());
        same = same && row_at(expected, i) == row_at(shown, i);
    }
    if (same) return {true, ""};

    std::string out = "     " + padded("expected", width) + " | shown\n";
    for (size_t i = 0; i < rows; ++i) {
        const std::string e = row_at(expected, i), s = row_at(shown, i);
        const std::string number = std::to_string(i);
        out += (e == s ? "  " : "* ") + std::string(2 - std::min<size_t>(2, number.size()), ' ') +
               number + " " + padded(e, width) + " | " + s + "\n";
    }
    return {false, out};
}

std::vector<std::string> read_expected_text(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        throw std::runtime_error(path + ": cannot open: " + std::strerror(errno));
    // A directory or a device is no file of rows: read as one, it would be empty (a blank
    // screen would match) or never end.
    if (!S_ISREG(st.st_mode)) throw std::runtime_error(path + ": not a regular file");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path + ": cannot open: " + std::strerror(errno));
    std::string text(max_expected_bytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.bad()) throw std::runtime_error(path + ": cannot read: " + std::strerror(errno));
    text.resize(static_cast<size_t>(in.gcount()));
    if (text.size() > max_expected_bytes)
        throw std::runtime_error(path + ": more than 64 KB, not a screen's rows");
    std::vector<std::string> rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        rows.push_back(line);
    // Blank lines at the end of the file are the same as rows left empty.
    while (!rows.empty() && normalised(rows.back()).empty())
        rows.pop_back();
    return rows;
}

} // namespace sim
