// RGB565 colours of the splash line and the status page.
#pragma once

#include "app/build_options.h"

constexpr int RGB565_WHITE = 0xFFFF;
constexpr int RGB565_RED = 0xF800;
constexpr int RGB565_GREEN = 0x07E0;
constexpr int RGB565_BLUE = 0x001F;
constexpr int RGB565_CYAN = 0x07FF;
constexpr int RGB565_GREY = 0x8410; // the values of a void fix, on the status rows' page

#if GPS_PAGE_STATUS
int status_glyph_colour(int row); // app/status_rows.h
#endif

// The glyph colour of the page line at `row`: red, or as the status rows tell.
inline int page_glyph_colour(int row) {
#if GPS_PAGE_STATUS
    return status_glyph_colour(row);
#else
    static_cast<void>(row);
    return RGB565_RED;
#endif
}
