// The firmware's own 8x16 font as the screen reader uses it: 97 glyphs of 16 rows, glyph g the
// image of character code 0x20 + g, bit 7 of a row byte the leftmost pixel column.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace sim {

struct Font {
    static constexpr int glyph_count = 97, width = 8, height = 16;
    static constexpr uint8_t first_code = 0x20;
    using Glyph = std::array<uint8_t, height>;
    std::array<Glyph, glyph_count> glyphs{};

    // From the bytes of the firmware's table (glyph_count * height bytes, glyph after glyph).
    static Font from_bytes(std::span<const uint8_t> table);
};

} // namespace sim
