// Text console: a cell cursor over 8 x 16 pixel cells and glyphs of font8x16 drawn pixel by
// pixel, opaque or over what is already on the screen.
#include "lcd/tftlcd_functions.h"

int x_text = 0;
int y_text = 0;

namespace {
constexpr int cell_width = 8;
constexpr int cell_height = 16;
// The cursor arithmetic works on rows of 41 cells and 16 rows. Cells past column 29 lie
// beyond the screen's right edge and land on its last column; rows 16 to 19 are reached
// only by placing the cursor there.
constexpr int last_column = 40;
constexpr int last_row = 15;
// Placing the cursor reduces a column by 40 cells per row, one fewer than printing fills.
constexpr int cells_per_row_in_gotoxy = 40;

constexpr unsigned first_code = 0x20;
constexpr unsigned last_code = 0x80;
constexpr int blank_glyph = 96;

// Codes without a glyph of their own show the blank one and still take their cell.
const unsigned char* glyph_of(char character) {
    const unsigned code = static_cast<unsigned char>(character);
    if (code < first_code || code > last_code) return font8x16[blank_glyph];
    return font8x16[code - first_code];
}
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
    const unsigned char* const glyph = glyph_of(character);
    const int left = cell_width * x_text;
    const int top = cell_height * y_text;
    for (int length_counter = 0; length_counter < cell_height; length_counter++) {
        const unsigned char character_segment_data = glyph[length_counter];
        for (int width_counter = 0; width_counter < cell_width; width_counter++) {
            const int x = left + width_counter;
            const int y = top + length_counter;
            if (character_segment_data & (0x80 >> width_counter))
                tftlcd_write_pixel(x, y, forground_color);
            else if (transparent_mode == 0)
                tftlcd_write_pixel(x, y, background_color);
            else
                tftlcd_write_pixel(x, y, tftlcd_read_pixel(x, y));
        }
    }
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
