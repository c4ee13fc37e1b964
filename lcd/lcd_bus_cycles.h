// Pin-level cycles of the LCD's 16-bit register bus (index write, data write, data read),
// forced inline (also at -Os) so that the pixel path compiles to straight runs of port stores.
// Driver-internal: the rest of the system uses the tftlcd_* wrappers of tftlcd_functions.h.
#pragma once

#include "board/AT91SAM7X256.h"
#include "board/reg.h"
#include "lcd/tftlcd_functions.h"

#include <stdint.h>

#if !TFTLCD_CONTROLPORT_A || !TFTLCD_DATAPORT_B
#error "the LCD bus is wired with its control lines on port A and its data word on port B"
#endif

// Single-bit masks of the control lines on port A.
constexpr uint32_t TFTLCD_RST_MASK = 1u << TFTLCD_RST;
constexpr uint32_t TFTLCD_RS_MASK = 1u << TFTLCD_RS;
constexpr uint32_t TFTLCD_CS_MASK = 1u << TFTLCD_CS;
constexpr uint32_t TFTLCD_WR_MASK = 1u << TFTLCD_WR;
constexpr uint32_t TFTLCD_RD_MASK = 1u << TFTLCD_RD;
constexpr uint32_t TFTLCD_CONTROL_MASK =
    TFTLCD_RST_MASK | TFTLCD_RS_MASK | TFTLCD_CS_MASK | TFTLCD_WR_MASK | TFTLCD_RD_MASK;
// D0..D15 on port B, D0 at bit TFTLCD_DATAPORT_OFFSET.
constexpr uint32_t TFTLCD_DATA_MASK = 0xFFFFu << TFTLCD_DATAPORT_OFFSET;

// Index write: RS low selects the index register. The data lines are cleared first because
// the set register can only raise lines; CS low then high latches the index (WR rests low).
// The bus is left in data mode (RS high) with every data line low, which is what the data
// write below relies on.
[[gnu::always_inline]] static inline void lcd_bus_index_write(uint32_t index) {
    reg_write(PIOA_CODR, TFTLCD_RS_MASK);
    reg_write(PIOB_CODR, TFTLCD_DATA_MASK);
    reg_write(PIOB_SODR, index << TFTLCD_DATAPORT_OFFSET);
    reg_write(PIOA_CODR, TFTLCD_CS_MASK);
    reg_write(PIOA_SODR, TFTLCD_CS_MASK);
    reg_write(PIOB_CODR, TFTLCD_DATA_MASK);
    reg_write(PIOA_SODR, TFTLCD_RS_MASK);
}

// Data write: only raises the word's 1-bits, so the controller sees the word OR-ed with what
// the lines held. Callers keep that equal to the word: either the lines were cleared by the
// index write just before, or the previous data write put the very same word there.
[[gnu::always_inline]] static inline void lcd_bus_data_write(uint32_t data) {
    reg_write(PIOB_SODR, data << TFTLCD_DATAPORT_OFFSET);
    reg_write(PIOA_CODR, TFTLCD_CS_MASK);
    reg_write(PIOA_SODR, TFTLCD_CS_MASK);
}

// Data read: the port lets go of the data lines before RD falls and drives them again only
// after RD has risen, so the port and the controller never drive the lines against each other.
// WR is raised for the read only. The cycle leaves RS low; the next index write sets it anyway.
[[gnu::always_inline]] static inline uint32_t lcd_bus_data_read() {
    reg_write(PIOB_ODR, TFTLCD_DATA_MASK);
    reg_write(PIOA_CODR, TFTLCD_RD_MASK);
    reg_write(PIOA_SODR, TFTLCD_WR_MASK);
    reg_write(PIOA_CODR, TFTLCD_CS_MASK);
    reg_write(PIOA_SODR, TFTLCD_RS_MASK);
    const uint32_t word = (reg_read(PIOB_PDSR) & TFTLCD_DATA_MASK) >> TFTLCD_DATAPORT_OFFSET;
    reg_write(PIOA_SODR, TFTLCD_CS_MASK);
    reg_write(PIOA_SODR, TFTLCD_RD_MASK);
    reg_write(PIOA_CODR, TFTLCD_WR_MASK);
    reg_write(PIOA_CODR, TFTLCD_RS_MASK);
    reg_write(PIOB_OER, TFTLCD_DATA_MASK);
    return word;
}

// A register write: its index, then its value (from all-low data lines).
[[gnu::always_inline]] static inline void lcd_bus_command(uint32_t index, uint32_t value) {
    lcd_bus_index_write(index);
    lcd_bus_data_write(value);
}
