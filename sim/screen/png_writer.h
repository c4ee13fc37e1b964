// Screenshots of the LCD's glass as PNG files: 240 x 320, one file pixel per panel pixel.
#pragma once

#include "sim/parts/lcd_controller.h"

#include <string>

namespace sim {

// RGB565 widened to 8 bits per channel by bit replication (0x1F -> 0xFF, 0x10 -> 0x84).
// Throws SimError naming the file when it cannot be written; then whatever was at the path
// before is still there, untouched (a path that is not a regular file is never written).
void write_png(const std::string& path, const LcdController& lcd);

} // namespace sim
