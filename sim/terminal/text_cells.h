// The screen as the terminal view receives it: rows of character cells, each with the glyph's
// colour and the cell's, in the panel's RGB565.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

struct TextCell {
    char code; // the character shown; anything but printable ASCII is drawn as '?'
    uint16_t foreground;
    uint16_t background;
};

using TextGrid = std::vector<std::vector<TextCell>>;

// One row as 24-bit ANSI: a colour change (SGR 38;2 / 48;2) only where the colours change,
// reset at the end.
std::string ansi_row(const std::vector<TextCell>& row);

} // namespace sim
