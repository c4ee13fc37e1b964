// Rows of cells as ANSI text: RGB565 widened by bit replication, as in the PNG screenshots.
#include "sim/terminal/text_cells.h"

#include "sim/screen/rgb565.h"

#include <cstdio>

namespace sim {

namespace {

std::string colours(uint16_t foreground, uint16_t background) {
    const screen::Rgb888 f = screen::rgb888(foreground), b = screen::rgb888(background);
    char sgr[48];
    std::snprintf(sgr, sizeof sgr, "\033[38;2;%u;%u;%u;48;2;%u;%u;%um", unsigned{f.r},
                  unsigned{f.g}, unsigned{f.b}, unsigned{b.r}, unsigned{b.g}, unsigned{b.b});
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
