// Rows of cells as ANSI text: RGB565 widened by bit replication, as in the PNG screenshots.
#include "sim/terminal/text_cells.h"

#include <cstdio>

namespace sim {

namespace {

struct Rgb {
    unsigned r, g, b;
};

constexpr Rgb widen(uint16_t c) {
    const unsigned r = c >> 11, g = (c >> 5) & 0x3F, b = c & 0x1F;
    return {r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2};
}

std::string colours(uint16_t foreground, uint16_t background) {
    const Rgb f = widen(foreground), b = widen(background);
    char sgr[48];
    std::snprintf(sgr, sizeof sgr, "\033[38;2;%u;%u;%u;48;2;%u;%u;%um", f.r, f.g, f.b, b.r, b.g,
                  b.b);
    return sgr;
}

char printable(char c) {
    return c >= 0x20 && c <= 0x7E ? c : '?';
}

} // namespace

std::string ansi_row(const std::vector<TextCell>& row) {
    std::string out;
    for (size_t i = 0; i < row.size(); ++i) {
        const TextCell& c = row[i];
        if (i == 0 || c.foreground != row[i - 1].foreground ||
            c.background != row[i - 1].background)
            out += colours(c.foreground, c.background);
        out += printable(c.code);
    }
    return out + "\033[0m";
}

} // namespace sim
