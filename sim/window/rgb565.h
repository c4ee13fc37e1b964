// RGB565 to 8 bits per channel by bit replication (0x1F -> 0xFF, 0x10 -> 0x84), the same
// widening as the PNG screenshots, so a window capture and a PNG of one frame are equal.
#pragma once

#include <cstdint>

namespace sim {

constexpr uint32_t xrgb8888_from_rgb565(uint16_t c) {
    const uint32_t r = c >> 11, g = (c >> 5) & 0x3F, b = c & 0x1F;
    return ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

} // namespace sim
