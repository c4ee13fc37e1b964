// Driver-internal: the panel's size and the window set-up over the controller registers
// through which the driver reaches GRAM (window, address counter, GRAM data).
#pragma once

#include "lcd/lcd_bus_cycles.h"
#include "lcd/lcd_register_indices.h"
#include "lcd/tftlcd_functions.h"

#include <stdint.h>

#if !PORTRAIT
#error "the screen geometry and the start-up sequence are those of the portrait orientation"
#endif

constexpr int TFTLCD_WIDTH = 240;  // columns of the portrait screen
constexpr int TFTLCD_HEIGHT = 320; // rows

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
