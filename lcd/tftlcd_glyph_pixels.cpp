// Glyph lookup in font8x16 and the pixel-by-pixel glyph: one window per pixel, the only way
// to draw over what is on the screen, and the reference for every faster way.
#include "lcd/tftlcd_functions.h"
#include "lcd/tftlcd_glyph.h"

namespace {
constexpr unsigned first_code = 0x20;
constexpr unsigned last_code = 0x80;
constexpr int blank_glyph = 96;
} // namespace

const unsigned char* lcd_glyph_of(char character) {
    const unsigned code = static_cast<unsigned char>(character);
    if (code < first_code || code > last_code) return font8x16[blank_glyph];
    return font8x16[code - first_code];
}

void lcd_draw_glyph_by_pixels(const unsigned char* glyph, int left, int top, int forground_color,
                              int background_color, int transparent_mode) {
    for (int length_counter = 0; length_counter < TFTLCD_CELL_HEIGHT; length_counter++) {
        const unsigned char character_segment_data = glyph[length_counter];
        for (int width_counter = 0; width_counter < TFTLCD_CELL_WIDTH; width_counter++) {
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
}
