// Building the font from the firmware's table.
#include "sim/screen/font.h"

#include "sim/core/device.h"

#include <string>

namespace sim {

Font Font::from_bytes(std::span<const uint8_t> table) {
    constexpr size_t size = glyph_count * height;
    if (table.size() != size)
        throw SimError("font table of " + std::to_string(table.size()) + " bytes, expected " +
                       std::to_string(size));
    Font font;
    for (int g = 0; g < glyph_count; ++g)
        for (int row = 0; row < height; ++row)
            font.glyphs[g][row] = table[g * height + row];
    return font;
}

} // namespace sim
