// RGB565 colours of the splash line and the status page.
#pragma once

constexpr int RGB565_WHITE = 0xFFFF;
constexpr int RGB565_RED = 0xF800;
constexpr int RGB565_GREEN = 0x07E0;
constexpr int RGB565_BLUE = 0x001F;
constexpr int RGB565_CYAN = 0x07FF;
