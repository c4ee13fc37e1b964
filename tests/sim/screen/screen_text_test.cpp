// Reading the LCD's glass as text: cells matched against a font in any two colours, blanks,
// unreadable cells, and the glass dark while the display is off.
#include "sim/board/board.h"
#include "sim/screen/screen_text.h"
#include "tests/sim/support/lcd_cycles.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr uint16_t white = 0xFFFF, red = 0xF800, green = 0x07E0, blue = 0x001F, black = 0;
constexpr sim::Font::Glyph glyph_a = {0x00, 0x00, 0x08, 0x1C, 0x36, 0x63, 0x63, 0x63,
                                      0x7F, 0x63, 0x63, 0x63, 0x00, 0x00, 0x00, 0x00};
constexpr sim::Font::Glyph glyph_degree = {0x00, 0x70, 0xD8, 0xD8, 0x70};

// A font with 'A' and the degree glyph; every other glyph blank.
sim::Font test_font() {
    sim::Font font;
    font.glyphs['A' - 0x20] = glyph_a;
    font.glyphs[0x7F - 0x20] = glyph_degree;
    return font;
}

class ScreenText : public ::testing::Test {
  protected:
    ScreenText() : frame(240 * 320, white) {}

    void draw(int column, int row, const sim::Font::Glyph& glyph, uint16_t fg, uint16_t bg) {
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 8; ++x)
                at(8 * column + x, 16 * row + y) = (glyph[y] & (0x80 >> x)) ? fg : bg;
    }
    uint16_t& at(int x, int y) { return frame[y * 240 + x]; }

    // The frame into GRAM through the controller's pins, the display on or off.
    void show(bool display_on) {
        sim::test::LcdCycles lcd{board.bus()};
        lcd.set_up_ports();
        lcd.command(0x03, 0x0030); // entry mode: column, then row, both increasing
        lcd.command(0x50, 0);
        lcd.command(0x51, 239);
        lcd.command(0x52, 0);
        lcd.command(0x53, 319);
        lcd.command(0x20, 0);
        lcd.command(0x21, 0);
        lcd.index_write(0x22);
        for (uint16_t pixel : frame) {
            lcd.data_write(pixel);
            board.bus().write32(PIOB_CODR, sim::test::lcd_data); // the data lines back low
        }
        lcd.command(0x07, display_on ? 0x0003 : 0x0001);
    }

    sim::Board board;
    std::vector<uint16_t> frame;
};

TEST_F(ScreenText, ReadsAnyColoursAndMarksUnknownCells) {
    draw(0, 0, glyph_a, red, green);
    draw(1, 0, glyph_a, green, red);         // the same glyph, colours swapped
    draw(29, 19, glyph_degree, blue, white); // last cell
    draw(3, 5, glyph_a, red, green);
    at(3 * 8 + 4, 5 * 16 + 8) = blue; // a third colour
    draw(4, 5, glyph_a, red, green);
    at(4 * 8, 5 * 16) = red; // two colours, but no glyph's shape
    show(true);

    const std::vector<std::string> text = sim::screen_text(board.lcd().glass(), test_font());
    ASSERT_EQ(text.size(), 20u);
    for (const std::string& line : text)
        EXPECT_EQ(line.size(), 30u);
    EXPECT_EQ(text[0].substr(0, 3), "AA ");
    EXPECT_EQ(text[5].substr(0, 6), "   ??\x20");
    EXPECT_EQ(text[19][29], '\x7F');
    EXPECT_EQ(text[10], std::string(30, ' '));

    const auto cells = sim::screen_cells(board.lcd().glass(), test_font());
    struct Expected {
        int row, column;
        uint16_t foreground, background;
    };
    const Expected colours[] = {
        {0, 0, red, green}, {0, 1, green, red}, {19, 29, blue, white}, {10, 10, white, white}};
    for (const Expected& e : colours) {
        SCOPED_TRACE("cell " + std::to_string(e.column) + " of row " + std::to_string(e.row));
        EXPECT_EQ(cells[e.row][e.column].foreground, e.foreground);
        EXPECT_EQ(cells[e.row][e.column].background, e.background);
    }
}

TEST_F(ScreenText, SeesABlackGlassWhileTheDisplayIsOff) {
    draw(0, 0, glyph_a, red, green);
    show(false);
    const auto cells = sim::screen_cells(board.lcd().glass(), test_font());
    EXPECT_EQ(cells[0][0].code, ' ');
    EXPECT_EQ(cells[0][0].background, black);
}

} // namespace
