// Opaque glyphs streamed through one GRAM window: the window set once to the cell, or to a run
// of cells side by side in a text row, then one write cycle per pixel while the controller's
// address counter steps along the window.
#include "lcd/lcd_bus_cycles.h"
#include "lcd/lcd_controller_registers.h"
#include "lcd/tftlcd_glyph.h"

#include <stdint.h>

#ifndef GPS_HOST_BUILD
// The glyphs from `glyphs` up to `end`, side by side, row by row into the open window whose
// data lines hold `colour`, the background; `colour_change` is foreground XOR background.
extern "C" void lcd_stream_glyph_rows(const unsigned char* const* glyphs,
                                      const unsigned char* const* end, uint32_t colour_change,
                                      uint32_t colour);
#endif

namespace {

constexpr int cell_columns = TFTLCD_WIDTH / TFTLCD_CELL_WIDTH; // cells wholly on the screen
constexpr int cell_rows = TFTLCD_HEIGHT / TFTLCD_CELL_HEIGHT;

// Glyph bits of a cell's pixel columns: bit 7 is the leftmost, bit 0 the rightmost.
constexpr unsigned leftmost_bit = 0x80;
constexpr unsigned rightmost_bit = 0x01;

// Sends `columns` pixels of each glyph row, from `first_bit` rightwards, for each of `cells`
// glyphs side by side, row after row, into the open window whose data lines hold the
// background. A pixel is one write cycle: CS falls, the data lines change if this pixel's colour
// is not the one they hold, CS rises and the controller latches the word and steps its counter
// (WR rests low). The output-write mask lets a single store to ODSR put a whole word on the data
// lines. Changing the lines inside the cycle keeps CS low for the conditional stores, their tests
// and the rising store and sets the word up a whole store before the rising edge; CS stays high
// for at least the one store that lowers it again.
template <unsigned first_bit, int columns>
[[gnu::always_inline]] inline void stream_rows(const unsigned char* const* glyphs, int cells,
                                               uint32_t forground_color,
                                               uint32_t background_color) {
    unsigned lines_hold_forground = 0; // as the glyph bit of the last pixel sent
    for (int row = 0; row < TFTLCD_CELL_HEIGHT; row++) {
        for (int cell = 0; cell < cells; cell++) {
            const unsigned bits = glyphs[cell][row];
            // Each pixel's predecessor in the stream, at the pixel's own bit: its left
            // neighbour, and for the first pixel the last pixel sent.
            const unsigned before =
                (columns > 1 ? bits >> 1 : 0u) | (lines_hold_forground ? first_bit : 0u);
            const unsigned to_forground = bits & ~before;
            const unsigned to_background = before & ~bits;
#pragma GCC unroll 8
            for (int k = 0; k < columns; k++) {
                const unsigned bit = first_bit >> k;
                reg_write(PIOA_CODR, TFTLCD_CS_MASK);
                if (to_forground & bit) reg_write(PIOB_ODSR, forground_color);
                if (to_background & bit) reg_write(PIOB_ODSR, background_color);
                reg_write(PIOA_SODR, TFTLCD_CS_MASK);
            }
            lines_hold_forground = bits & rightmost_bit; // the last pixel sent, either way
        }
    }
}

// Whole cells side by side; the board runs the same store sequence from RAM
// (tftlcd_glyph_rows.S).
void stream_cells(const unsigned char* const* glyphs, int cells, uint32_t forground_color,
                  uint32_t background_color) {
#ifdef GPS_HOST_BUILD
    stream_rows<leftmost_bit, TFTLCD_CELL_WIDTH>(glyphs, cells, forground_color, background_color);
#else
    lcd_stream_glyph_rows(glyphs, glyphs + cells, forground_color ^ background_color,
                          background_color);
#endif
}

// The glyph's rightmost column alone.
[[gnu::noinline]] void stream_last_column(const unsigned char* glyph, uint32_t forground_color,
                                          uint32_t background_color) {
    stream_rows<rightmost_bit, 1>(&glyph, 1, forground_color, background_color);
}

// Opens the window over `width` pixel columns from `left` in text row `row`, the counter at its
// top left, and puts the background on the data lines.
void open_cells(int left, int width, int row, uint32_t background_color) {
    const int top = TFTLCD_CELL_HEIGHT * row;
    const int right = left + width - 1;
    lcd_open_window(left, right, left, top, top + TFTLCD_CELL_HEIGHT - 1, top);
    reg_write(PIOB_OWER, TFTLCD_DATA_MASK);
    reg_write(PIOB_ODSR, background_color);
}

} // namespace

int lcd_draw_text_streamed(const char* text, int max_cells, int column, int row,
                           int forground_color, int background_color) {
    if (column < 0 || row < 0 || row >= cell_rows || text[0] == 0) return 0;
    if (column >= cell_columns) {
        // Past the right edge every glyph column clamps onto the last pixel column, each one
        // over the one before: only the glyph's rightmost column stays there.
        open_cells(TFTLCD_WIDTH - 1, 1, row, background_color);
        stream_last_column(lcd_glyph_of(text[0]), forground_color, background_color);
        return 1;
    }
    const unsigned char* glyphs[cell_columns];
    int cells = 0;
    for (; cells < max_cells && column + cells < cell_columns && text[cells] != 0; cells++)
        glyphs[cells] = lcd_glyph_of(text[cells]);
    open_cells(TFTLCD_CELL_WIDTH * column, TFTLCD_CELL_WIDTH * cells, row, background_color);
    stream_cells(glyphs, cells, forground_color, background_color);
    return cells;
}
