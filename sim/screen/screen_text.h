// Reading the LCD's glass as text: every 8x16 cell of the portrait screen (30 across, 20 down)
// is matched against the firmware's font in any pair of colours, the way a person reads it.
#pragma once

#include "sim/screen/font.h"
#include "sim/screen/frame.h"
#include "sim/screen/geometry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

inline constexpr int text_columns = screen::width / Font::width; // 30
inline constexpr int text_rows = screen::height / Font::height;  // 20
inline constexpr char unreadable_cell = '?';

struct Cell {
    // Character code of the matching glyph (0x20 to 0x80): ' ' for a cell of one colour,
    // unreadable_cell when no glyph in no pair of colours makes the cell.
    char code;
    // The glyph's colour and the cell's; both the cell's colour when it has one colour only.
    // For an unreadable cell: its first two colours.
    uint16_t foreground;
    uint16_t background;
};

// text_rows rows of text_columns cells, from a frame of the glass.
std::vector<std::vector<Cell>> screen_cells(FramePixels frame, const Font& font);
// The same as text: text_rows lines of text_columns characters, no line ends.
std::vector<std::string> screen_text(FramePixels frame, const Font& font);

} // namespace sim
