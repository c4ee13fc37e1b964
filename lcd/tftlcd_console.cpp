// Text console: a cell cursor over 8 x 16 pixel cells; each character's glyph goes into the
// cell at the cursor, streamed when it is opaque and on the screen (a string's run of visible
// cells through one window), else pixel by pixel.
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

// One character's step: past the last cell of a row into the next row, past the last row to
// the first.
static void advance_cursor() {
    x_text = x_text + 1;
    if (x_text > last_column) {
        x_text = 0;
        y_text = y_text + 1;
        if (y_text > last_row) y_text = 0;
    }
}

void tftlcd_putchar(char character, int forground_color, int background_color,
                    int transparent_mode) {
    if (!stream_glyphs || transparent_mode != 0 ||
        lcd_draw_text_streamed(&character, 1, x_text, y_text, forground_color, background_color) ==
            0)
        lcd_draw_glyph_by_pixels(lcd_glyph_of(character), TFTLCD_CELL_WIDTH * x_text,
                                 TFTLCD_CELL_HEIGHT * y_text, forground_color, background_color,
                                 transparent_mode);
    advance_cursor();
}

// Opaque text streams a run of cells at a time through one window; the cursor steps over the
// run as each character's own advance would.
void tftlcd_putsf(const char* string, int forground_color, int background_color,
                  int transparent_mode) {
    while (*string != 0) {
        int run = 0;
        if (stream_glyphs && transparent_mode == 0)
            run = lcd_draw_text_streamed(string, last_column + 1, x_text, y_text, forground_color,
                                         background_color);
        if (run == 0)
            tftlcd_putchar(*string++, forground_color, background_color, transparent_mode);
        for (; run > 0; run--, string++)
            advance_cursor();
    }
}

void tftlcd_puts(char* string, int forground_color, int background_color, int transparent_mode) {
    tftlcd_putsf(string, forground_color, background_color, transparent_mode);
}
