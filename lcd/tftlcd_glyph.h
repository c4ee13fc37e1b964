// Driver-internal: the glyph of a character code and the two ways the console draws a glyph
// into its 8 x 16 cell, pixel by pixel (any cell, opaque or transparent) or streamed through
// one GRAM window (opaque, cells whose rows lie on the screen).
#pragma once

constexpr int TFTLCD_CELL_WIDTH = 8;
constexpr int TFTLCD_CELL_HEIGHT = 16;

// Codes without a glyph of their own show the blank one and still take their cell.
const unsigned char* lcd_glyph_of(char character);

// Each pixel through its own one-pixel window, coordinates clamped onto the screen; in
// transparent mode a clear pixel is written back with what it held.
void lcd_draw_glyph_by_pixels(const unsigned char* glyph, int left, int top, int forground_color,
                              int background_color, int transparent_mode);

// Whether the opaque glyph of cell (column, row) can be streamed: its rows are all on the
// screen and its columns either all on it or all clamped onto the last pixel column.
bool lcd_cell_streams(int column, int row);
// The opaque glyph of such a cell, with exactly the frame the pixel path leaves.
void lcd_draw_glyph_streamed(const unsigned char* glyph, int column, int row, int forground_color,
                             int background_color);
