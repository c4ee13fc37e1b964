// RGB565 widened to 8 bits per channel by bit replication (0x1F -> 0xFF, 0x10 -> 0x84): one
// widening for the PNG screenshots, the window and the terminal, so that their captures of one
// frame agree pixel for pixel.
#pragma once

#include <cstdint>

namespace sim::screen {

struct Rgb888 {
    uint8_t r, g, b;
};

constexpr Rgb888 rgb888(uint16_t c) {
    const unsigned r = c >> 11, g = (c >> 5) & 0x3F, b = c & 0x1F;
    return {static_cast<uint8_t>(r << 3 | r >> 2), static_cast<uint8_t>(g << 2 | g >> 4),
            static_cast<uint8_t>(b << 3 | b >> 2)};
}

constexpr uint32_t xrgb8888(uint16_t c) {
    const Rgb888 w = rgb888(c);
    return uint32_t{w.r} << 16 | uint32_t{w.g} << 8 | w.b;
}

static_assert(rgb888(0xFFFF).r == 0xFF && rgb888(0x8410).g == 0x82 && rgb888(0x0010).b == 0x84);

} // namespace sim::screen
