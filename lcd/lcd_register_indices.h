// The LCD controller's registers by index, as the driver writes them and the virtual board's
// model of the controller reads them: the ones whose meaning either side depends on.
#pragma once

#include <stdint.h>

constexpr uint32_t TFTLCD_REG_ENTRY_MODE = 0x03;      // address counter's direction
constexpr uint32_t TFTLCD_REG_DISPLAY_CONTROL = 0x07; // bits 1:0 both set: GRAM on the glass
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
