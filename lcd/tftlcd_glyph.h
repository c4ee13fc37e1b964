// Driver-internal: the glyph of a character code and the two ways the console draws glyphs
// into their 8 x 16 cells, pixel by pixel (any cell, opaque or transparent) or streamed through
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

// The opaque glyphs of up to `max_cells` (at least 1) characters of `text` (to its end at most)
// from cell (column, row) rightwards, streamed through one window, with exactly the frame the pixel
// path leaves: the cells wholly on the screen, or a single cell past its right edge, whose glyph
// columns all land on the last pixel column. Returns how many characters it drew: none where
// the cell's rows are not all on the screen or its column is negative.
int lcd_draw_text_streamed(const char* text, int max_cells, int column, int row,
                           int forground_color, int background_color);
