// The LCD driver's test fixture on the virtual board.
#include "lcd_fixture.h"

#include "lcd/tftlcd_functions.h"

namespace lcd_test {

void LcdOnBoard::SetUp() {
    tftlcd_init();
    probe.clear();
}

int LcdOnBoard::pixels_not(uint16_t color) {
    int count = 0;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            count += gram(x, y) != color;
    return count;
}

void LcdOnBoard::paint_pattern() {
    init_lcd_for_picture();
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            tftlcd_write_command(0x22, pattern(x, y));
    probe.clear();
}

int LcdOnBoard::glyph_in_cell(int column, int row, uint16_t fg, uint16_t bg) {
    for (int glyph = 0; glyph < 97; glyph++) {
        bool same = true;
        for (int n = 0; n < 16 && same; n++)
            for (int k = 0; k < 8 && same; k++) {
                const bool set = font8x16[glyph][n] & (0x80 >> k);
                same = gram(8 * column + k, 16 * row + n) == (set ? fg : bg);
            }
        if (same) return glyph;
    }
    return -1;
}

std::string LcdOnBoard::text_at(int column, int row, int cells, uint16_t fg, uint16_t bg) {
    std::string text;
    for (int cell = column; cell < column + cells; cell++) {
        const int glyph = glyph_in_cell(cell, row, fg, bg);
        text += glyph < 0 ? '?' : static_cast<char>(0x20 + glyph);
    }
    return text;
}

} // namespace lcd_test
