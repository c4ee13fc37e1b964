// Screenshots of the LCD's glass as PNG files: 240 x 320, one file pixel per panel pixel.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace sim {

// A frame of the screen (sim/screen/geometry.h: width x height RGB565 pixels, row after row)
// widened to 8 bits per channel (sim/screen/rgb565.h). Throws SimError when the frame is not
// the screen's size, or naming the file when it cannot be written; then SimError naming the file
// whatever was at the path before is still there, untouched (a path that is not a regular file is
// never written).
void write_png(const std::string& path, std::span<const uint16_t> frame);

} // namespace sim
