// Test double of the LCD's text console: records, cell by cell, which character was drawn in
// which colours, with the console's cursor advance (41 cells a row, back to row 0 after row 15).
#pragma once

#include <string>

struct RecordedCell {
    char character = '\0';
    int glyph_colour = -1;
    int cell_colour = -1;
    int transparent_mode = -1;
    bool drawn() const { return transparent_mode >= 0; }
};

struct RecordingConsole {
    static constexpr int rows = 20;
    static constexpr int cells_per_row = 41;
    RecordedCell cells[rows][cells_per_row];

    // The characters drawn in `row` from column 0 up to the first cell never drawn.
    std::string text(int row) const;
};

extern RecordingConsole console;
void reset_console();
