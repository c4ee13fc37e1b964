// The size of the board's screen, which every reader of the glass and every view shares: the
// panel is 240 pixels wide and 320 high, each pixel one RGB565 value, row after row.
#pragma once

namespace sim::screen {

inline constexpr int width = 240;
inline constexpr int height = 320;
inline constexpr int pixels = width * height;

} // namespace sim::screen
