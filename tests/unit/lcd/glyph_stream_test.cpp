// Streamed glyphs against the pixel-by-pixel reference on the virtual board's LCD controller:
// whole frames over every cell column and row, on and off the screen, character by character
// and a string at a time; one window per cell, and per run of cells for a string.
#include "lcd_fixture.h"

#include "lcd/tftlcd_functions.h"
#include "lcd/tftlcd_glyph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace lcd_test {
namespace {

constexpr uint16_t red = 0xF800, blue = 0x001F, black = 0x0000, white = 0xFFFF;

struct Position {
    int column, row;
};

// Every glyph once, a few codes without one, and enough cells to wrap past column 40.
std::string every_code() {
    std::string text;
    for (int code = 0x20; code <= 0x80; code++)
        text += static_cast<char>(code);
    return text + "\x01\n\xff";
}

class GlyphStream : public LcdOnBoard {
  protected:
    std::vector<uint16_t> frame() {
        std::vector<uint16_t> pixels;
        pixels.reserve(width * height);
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                pixels.push_back(gram(x, y));
        return pixels;
    }

    // Prints `text` from (column, row) over the pattern through the console, character by
    // character, and where each character's cell was.
    std::vector<Position> print(const std::string& text, Position from, uint16_t fg, uint16_t bg) {
        paint_pattern();
        x_text = from.column; // rows past 15 and negative columns are out of tftlcd_gotoxy's reach
        y_text = from.row;
        std::vector<Position> cells;
        for (const char c : text) {
            cells.push_back({x_text, y_text});
            tftlcd_putchar(c, fg, bg, 0);
        }
        return cells;
    }

    // The same text as one string, and where it left the cursor.
    Position print_string(const std::string& text, Position from, uint16_t fg, uint16_t bg) {
        paint_pattern();
        x_text = from.column;
        y_text = from.row;
        tftlcd_putsf(text.c_str(), fg, bg, 0);
        return {x_text, y_text};
    }

    // The same glyphs in the same cells, every one drawn pixel by pixel.
    void print_by_pixels(const std::string& text, const std::vector<Position>& cells, uint16_t fg,
                         uint16_t bg) {
        paint_pattern();
        for (size_t i = 0; i < text.size(); i++)
            lcd_draw_glyph_by_pixels(lcd_glyph_of(text[i]), 8 * cells[i].column, 16 * cells[i].row,
                                     fg, bg, 0);
    }
};

TEST_F(GlyphStream, KeepsThePixelPathsFrameInEveryCell) {
    struct Case {
        int column, row;
        uint16_t fg, bg;
    };
    // Rows 0 to 19 lie on the screen, 20 and 21 below it; column -2 starts left of it. Each
    // string runs through every cell column 0 to 40 of its row and wraps into the next.
    std::vector<Case> cases;
    for (int row = 0; row <= 21; row++)
        cases.push_back({0, row, red, blue});
    cases.push_back({-2, 4, red, blue});
    cases.push_back({33, 19, black, white}); // one colour equals the lines after an index write
    cases.push_back({25, 8, white, black});
    cases.push_back({12, 3, blue, blue});
    // The string stops at the first code 0; every_code() has none.
    const std::string text = every_code();
    for (const Case c : cases) {
        const std::vector<Position> cells = print(text, {c.column, c.row}, c.fg, c.bg);
        const Position after_chars{x_text, y_text};
        const std::vector<uint16_t> by_chars = frame();
        const Position after_string = print_string(text, {c.column, c.row}, c.fg, c.bg);
        const std::vector<uint16_t> by_string = frame();
        print_by_pixels(text, cells, c.fg, c.bg);
        const std::vector<uint16_t> reference = frame();
        EXPECT_EQ(after_string.column, after_chars.column) << "from " << c.column << ", " << c.row;
        EXPECT_EQ(after_string.row, after_chars.row) << "from " << c.column << ", " << c.row;
        for (const auto* streamed : {&by_chars, &by_string}) {
            const auto [got, want] =
                std::mismatch(streamed->begin(), streamed->end(), reference.begin());
            if (got != streamed->end()) {
                const long at = got - streamed->begin();
                ADD_FAILURE() << (streamed == &by_chars ? "characters" : "string") << " from cell "
                              << c.column << ", " << c.row << ": pixel (" << at % width << ", "
                              << at / width << ") is " << *got << ", the pixel path leaves "
                              << *want;
            }
        }
    }
}

// The window is set once per cell, then the cell's pixels follow as data writes alone.
TEST_F(GlyphStream, SetsOneWindowPerCellOnTheScreen) {
    struct Case {
        int column, row;
        size_t pixels; // data writes into GRAM
    };
    const Case cases[] = {{0, 0, 128}, {29, 19, 128}, {30, 5, 16}, {40, 0, 16}};
    for (const Case c : cases) {
        probe.clear();
        x_text = c.column;
        y_text = c.row;
        tftlcd_putchar('W', red, blue, 0);
        const auto& cycles = probe.cycles();
        const auto index_writes = std::count_if(cycles.begin(), cycles.end(), [](const Cycle& k) {
            return k.kind == Cycle::Kind::index;
        });
        EXPECT_EQ(index_writes, 7) << "cell " << c.column << ", " << c.row;
        EXPECT_EQ(cycles.size(), 7 + 6 + c.pixels) << "cell " << c.column << ", " << c.row;
    }
}

// A string sets one window for the run of its cells on the screen from the cursor to the right
// edge, then one for each cell beyond it.
TEST_F(GlyphStream, SetsOneWindowPerRunOfAStringsCells) {
    struct Case {
        int column, row;
        const char* text;
        size_t windows, pixels;
    };
    const Case cases[] = {
        {0, 3, "Latitude Degree : N  35", 1, 23 * 128},
        {27, 7, "ABCDE", 3, 3 * 128 + 2 * 16}, // cells 27 to 29, then 30 and 31
        {40, 2, "AB", 2, 16 + 128},            // cell 40, then cell 0 of the next row
    };
    for (const Case c : cases) {
        probe.clear();
        x_text = c.column;
        y_text = c.row;
        tftlcd_putsf(c.text, red, blue, 0);
        const auto& cycles = probe.cycles();
        const auto index_writes = std::count_if(cycles.begin(), cycles.end(), [](const Cycle& k) {
            return k.kind == Cycle::Kind::index;
        });
        // A window is six register writes and the GRAM index.
        EXPECT_EQ(index_writes, 7 * c.windows) << c.text;
        EXPECT_EQ(cycles.size(), 13 * c.windows + c.pixels) << c.text;
    }
}

} // namespace
} // namespace lcd_test
