// Driver-internal: the panel's size, the controller registers through which the driver
// reaches GRAM (window, address counter, GRAM data), and the window set-up over them.
#pragma once

#include "lcd/lcd_bus_cycles.h"
#include "lcd/tftlcd_functions.h"

#include <stdint.h>

#if !PORTRAIT
#error "the screen geometry and the start-up sequence are those of the portrait orientation"
#endif

constexpr int TFTLCD_WIDTH = 240;  // columns of the portrait screen
constexpr int TFTLCD_HEIGHT = 320; // rows

constexpr uint32_t TFTLCD_REG_COUNTER_COLUMN = 0x20;
constexpr uint32_t TFTLCD_REG_COUNTER_ROW = 0x21;
// GRAM data: the index write opens GRAM at the address counter; each data write stores one
// pixel and moves the counter on; the first data read after the index write is a dummy.
constexpr uint32_t TFTLCD_REG_GRAM_DATA = 0x22;
// Window, inclusive ends. Past the last column the counter moves to the first column of the
// next row, past the last row back to the first row.
constexpr uint32_t TFTLCD_REG_WINDOW_FIRST_COLUMN = 0x50;
constexpr uint32_t TFTLCD_REG_WINDOW_LAST_COLUMN = 0x51;
constexpr uint32_t TFTLCD_REG_WINDOW_FIRST_ROW = 0x52;
constexpr uint32_t TFTLCD_REG_WINDOW_LAST_ROW = 0x53;

// Sets the window and the address counter, in the order the controller expects them. Inline
// for the pixel write, which pays this for every glyph pixel.
[[gnu::always_inline]] static inline void
lcd_set_window(uint32_t first_column, uint32_t last_column, uint32_t counter_column,
               uint32_t first_row, uint32_t last_row, uint32_t counter_row) {
    lcd_bus_command(TFTLCD_REG_WINDOW_FIRST_COLUMN, first_column);
    lcd_bus_command(TFTLCD_REG_WINDOW_LAST_COLUMN, last_column);
    lcd_bus_command(TFTLCD_REG_COUNTER_COLUMN, counter_column);
    lcd_bus_command(TFTLCD_REG_WINDOW_FIRST_ROW, first_row);
    lcd_bus_command(TFTLCD_REG_WINDOW_LAST_ROW, last_row);
    lcd_bus_command(TFTLCD_REG_COUNTER_ROW, counter_row);
}

// The same set-up, out of line, followed by the index write that opens GRAM at the counter.
void lcd_open_window(uint32_t first_column, uint32_t last_column, uint32_t counter_column,
                     uint32_t first_row, uint32_t last_row, uint32_t counter_row);
