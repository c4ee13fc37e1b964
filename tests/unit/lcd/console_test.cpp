// The text console on the virtual board's LCD controller: cursor placement and advance,
// glyphs in their cells, opaque and transparent drawing, and cells off the screen.
#include "lcd_fixture.h"

#include "lcd/tftlcd_functions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace lcd_test {
namespace {

constexpr uint16_t red = 0xF800, blue = 0x001F, green = 0x07E0;

TEST(TftlcdGotoxy, ReducesOnlyPastColumn40OrRow15) {
    struct Case {
        int x, y, x_text, y_text;
    };
    const Case cases[] = {
        {0, 1, 0, 1},    {0, 18, 0, 18},   {40, 3, 40, 3},   {41, 3, 1, 4},
        {80, 0, 0, 2},   {85, 2, 5, 4},    {120, 15, 0, 18}, {10, 16, 10, 16},
        {40, 16, 0, 17}, {39, 20, 39, 20}, {-5, 3, -5, 3},   {-45, 16, -5, 15},
    };
    for (const Case c : cases) {
        tftlcd_gotoxy(c.x, c.y);
        EXPECT_EQ(x_text, c.x_text) << c.x << ", " << c.y;
        EXPECT_EQ(y_text, c.y_text) << c.x << ", " << c.y;
    }
}

using Console = LcdOnBoard;

TEST_F(Console, Advances41CellsAndWrapsToRow0) {
    struct Case {
        int x, y, characters, x_text, y_text;
    };
    const Case cases[] = {
        {0, 3, 40, 40, 3}, {0, 3, 41, 0, 4},  {0, 3, 45, 4, 4},
        {0, 3, 82, 0, 5},  {40, 15, 1, 0, 0}, {40, 18, 1, 0, 0},
    };
    for (const Case c : cases) {
        x_text = c.x; // (40, 18) is out of tftlcd_gotoxy's reach
        y_text = c.y;
        const std::string text(c.characters, 'x');
        tftlcd_putsf(text.c_str(), red, blue, 0);
        EXPECT_EQ(x_text, c.x_text) << c.characters << " from " << c.x << ", " << c.y;
        EXPECT_EQ(y_text, c.y_text) << c.characters << " from " << c.x << ", " << c.y;
    }
}

TEST_F(Console, PrintsAStringIntoItsCells) {
    char modifiable[] = "12:30:05 N 35";
    tftlcd_gotoxy(0, 1);
    tftlcd_putsf("In the name of GOD", red, blue, 0);
    tftlcd_gotoxy(2, 19);
    tftlcd_puts(modifiable, green, red, 0);
    EXPECT_EQ(text_at(0, 1, 18, red, blue), "In the name of GOD");
    EXPECT_EQ(text_at(2, 19, 13, green, red), "12:30:05 N 35");
    EXPECT_EQ(std::string(modifiable), "12:30:05 N 35");
    EXPECT_EQ(x_text, 15);
    EXPECT_EQ(y_text, 19);
}

TEST_F(Console, EmptyStringChangesNeitherScreenNorCursor) {
    tftlcd_gotoxy(7, 8);
    tftlcd_putsf("", red, blue, 0);
    EXPECT_TRUE(probe.cycles().empty());
    EXPECT_EQ(x_text, 7);
    EXPECT_EQ(y_text, 8);
}

// Codes without a glyph show the blank glyph; no code has a meaning of its own.
TEST_F(Console, DrawsEachCodeWithItsGlyphInOneCell) {
    struct Case {
        unsigned char code;
        int glyph;
    };
    const Case cases[] = {
        {'A', 0x21}, {' ', 0},   {'~', 0x5E}, {0x7F, 95}, {0x80, 96},
        {'\n', 96},  {0x1F, 96}, {0x01, 96},  {0x81, 96}, {0xFF, 96},
    };
    for (const Case c : cases) {
        tftlcd_gotoxy(4, 6);
        tftlcd_putchar(static_cast<char>(c.code), red, blue, 0);
        const int expected = c.glyph == 96 ? 0 : c.glyph; // the blank looks like the space
        EXPECT_EQ(glyph_in_cell(4, 6, red, blue), expected) << "code " << int(c.code);
        EXPECT_EQ(x_text, 5) << "code " << int(c.code);
    }
    int outside = 0;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            outside += (x < 32 || x > 39 || y < 96 || y > 111) && gram(x, y) != 0xFFFF;
    EXPECT_EQ(outside, 0);
}

TEST_F(Console, TransparentModeKeepsWhatIsUnderTheClearBits) {
    struct Case {
        char character;
        int glyph;
    };
    for (const Case c :
         {Case{' ', 0}, Case{static_cast<char>(0x80), 96}, Case{'A', 0x21}, Case{'\t', 96}}) {
        paint_pattern();
        tftlcd_gotoxy(3, 5);
        tftlcd_putchar(c.character, red, blue, 1);
        int wrong = 0;
        int set_bits = 0;
        for (int n = 0; n < 16; n++)
            for (int k = 0; k < 8; k++) {
                const int x = 24 + k, y = 80 + n;
                const bool set = font8x16[c.glyph][n] & (0x80 >> k);
                wrong += gram(x, y) != (set ? red : pattern(x, y));
                set_bits += set;
            }
        EXPECT_EQ(wrong, 0) << "code " << int(static_cast<unsigned char>(c.character));
        // Every pixel of the cell was written, a clear one with the value read from it.
        EXPECT_EQ(probe.pixel_writes().size(), 128u);
        EXPECT_EQ(
            std::count(probe.cycles().begin(), probe.cycles().end(), Cycle{Cycle::Kind::read, 0}),
            2 * (128 - set_bits));
        int unchanged = 0;
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                unchanged += gram(x, y) == pattern(x, y);
        EXPECT_EQ(unchanged, width * height - set_bits);
    }
}

// Cells 30 to 40 lie past the right edge: their glyphs collapse onto pixel column 239.
TEST_F(Console, CellsPastTheEdgeLeaveColumn239) {
    for (const int cell : {29, 30, 35, 40}) {
        tftlcd_clear();
        tftlcd_gotoxy(cell, 2);
        tftlcd_putchar('A', red, blue, 0);
        for (int n = 0; n < 16; n++)
            EXPECT_EQ(gram(239, 32 + n), font8x16[0x21][n] & 0x01 ? red : blue)
                << "cell " << cell << " row " << n;
        if (cell > 29) {
            EXPECT_EQ(pixels_not(0xFFFF), 16) << "cell " << cell;
        }
    }
}

TEST_F(Console, GlyphBelowLeavesTheLastPixelRow) {
    tftlcd_gotoxy(3, 20);
    tftlcd_putchar('A', red, blue, 0);
    for (int x = 24; x < 32; x++)
        EXPECT_EQ(gram(x, 319), blue) << x;
    EXPECT_EQ(pixels_not(0xFFFF), 8);
}

} // namespace
} // namespace lcd_test
