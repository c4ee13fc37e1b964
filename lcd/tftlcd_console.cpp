// Text console: a cell cursor over 8 x 16 pixel cells; each character's glyph goes into the
// cell at the cursor, streamed when it is opaque and on the screen, else pixel by pixel.
#include "lcd/tftlcd_functions.h"
#include "lcd/tftlcd_glyph.h"

int x_text = 0;
int y_text = 0;

namespace {
// The cursor arithmetic works on rows of 41 cells and 16 rows. Cells past column 29 lie
// beyond the screen's right edge and land on its last column; rows 16 to 19 are reached
// only by placing the cursor there.
constexpr int last_column = 40;
constexpr int last_row = 15;
// Placing the cursor reduces a column by 40 cells per row, one fewer than printing fills.
constexpr int cells_per_row_in_gotoxy = 40;

// The pixel-by-pixel glyph alone is the reference image of the console.
#ifdef TFTLCD_PIXEL_GLYPHS
constexpr bool stream_glyphs = false;
#else
constexpr bool stream_glyphs = true;
#endif
} // namespace

void tftlcd_gotoxy(int x, int y) {
    if (x > last_column || y > last_row) {
        y = y + x / cells_per_row_in_gotoxy;
        x = x % cells_per_row_in_gotoxy;
    }
    x_text = x;
    y_text = y;
}

void tftlcd_putchar(char character, int forground_color, int background_color,
                    int transparent_mode) {
    const unsigned char* const glyph = lcd_glyph_of(character);
    if (stream_glyphs && transparent_mode == 0 && lcd_cell_streams(x_text, y_text))
        lcd_draw_glyph_streamed(glyph, x_text, y_text, forground_color, background_color);
    else
        lcd_draw_glyph_by_pixels(glyph, TFTLCD_CELL_WIDTH * x_text, TFTLCD_CELL_HEIGHT * y_text,
                                 forground_color, background_color, transparent_mode);
    x_text = x_text + 1;
    if (x_text > last_column) {
        x_text = 0;
        y_text = y_text + 1;
        if (y_text > last_row) y_text = 0;
    }
}

void tftlcd_putsf(const char* string, int forground_color, int background_color,
                  int transparent_mode) {
    for (; *string != 0; string++)
        tftlcd_putchar(*string, forground_color, background_color, transparent_mode);
}

void tftlcd_puts(char* string, int forground_color, int background_color, int transparent_mode) {
    tftlcd_putsf(string, forground_color, background_color, transparent_mode);
}
