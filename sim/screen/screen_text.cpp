// Cell matching: a cell of exactly two colours reads as glyph g when the pixels of one colour
// are exactly the glyph's set bits; one colour reads as a blank.
#include "sim/screen/screen_text.h"

#include <algorithm>

namespace sim {

namespace {

Cell read_cell(FramePixels frame, const Font& font, int column, int row) {
    const int x0 = column * Font::width, y0 = row * Font::height;
    const auto shown = [&](int x, int y) {
        return frame[static_cast<size_t>(y) * screen::width + x];
    };
    const uint16_t first = shown(x0, y0);
    uint16_t second = first;
    bool two = false;
    Font::Glyph mask{}; // pixels of the first colour
    for (int y = 0; y < Font::height; ++y) {
        for (int x = 0; x < Font::width; ++x) {
            const uint16_t pixel = shown(x0 + x, y0 + y);
            if (pixel == first) {
                mask[y] |= static_cast<uint8_t>(0x80 >> x);
            } else if (!two) {
                second = pixel;
                two = true;
            } else if (pixel != second) {
                return {unreadable_cell, first, second};
            }
        }
    }
    if (!two) return {' ', first, first};
    Font::Glyph inverse;
    std::transform(mask.begin(), mask.end(), inverse.begin(),
                   [](uint8_t b) { return static_cast<uint8_t>(~b); });
    for (int g = 0; g < Font::glyph_count; ++g) {
        const char code = static_cast<char>(Font::first_code + g);
        if (font.glyphs[g] == mask) return {code, first, second};
        if (font.glyphs[g] == inverse) return {code, second, first};
    }
    return {unreadable_cell, first, second};
}

} // namespace

std::vector<std::vector<Cell>> screen_cells(FramePixels frame, const Font& font) {
    std::vector<std::vector<Cell>> cells(text_rows);
    for (int row = 0; row < text_rows; ++row)
        for (int column = 0; column < text_columns; ++column)
            cells[row].push_back(read_cell(frame, font, column, row));
    return cells;
}

std::vector<std::string> screen_text(FramePixels frame, const Font& font) {
    std::vector<std::string> lines;
    for (const auto& row : screen_cells(frame, font)) {
        std::string line;
        for (const Cell& cell : row)
            line += cell.code;
        lines.push_back(std::move(line));
    }
    return lines;
}

} // namespace sim
