// For tests of the LCD controller model: the firmware's port set-up and bus cycles, port store
// by port store, on any bus.
#pragma once

#include "board/AT91SAM7X256.h"
#include "sim/core/bus.h"

#include <cstdint>

namespace sim::test {

constexpr uint32_t lcd_rst = 1u << 26, lcd_rs = 1u << 27, lcd_cs = 1u << 28, lcd_wr = 1u << 29,
                   lcd_rd = 1u << 30;
constexpr uint32_t lcd_data = 0xFFFF;

struct LcdCycles {
    BusPort& bus;

    // Clocks, pins and the reset pulse, as the driver's start-up does them.
    void set_up_ports() {
        bus.write32(PMC_PCER, 0x0000000C);
        bus.write32(PIOB_PER, lcd_data);
        bus.write32(PIOB_OER, lcd_data);
        bus.write32(PIOB_PUER, lcd_data);
        bus.write32(PIOA_PER, 0x7C000000);
        bus.write32(PIOA_OER, 0x7C000000);
        bus.write32(PIOA_PUDR, 0x7C000000);
        bus.write32(PIOA_SODR, lcd_rst | lcd_cs | lcd_rd);
        bus.write32(PIOA_CODR, lcd_wr);
        bus.write32(PIOA_CODR, lcd_rst);
        bus.write32(PIOA_SODR, lcd_rst);
    }
    void index_write(uint32_t index) {
        bus.write32(PIOA_CODR, lcd_rs);
        bus.write32(PIOB_CODR, lcd_data);
        bus.write32(PIOB_SODR, index);
        bus.write32(PIOA_CODR, lcd_cs);
        bus.write32(PIOA_SODR, lcd_cs);
        bus.write32(PIOB_CODR, lcd_data);
        bus.write32(PIOA_SODR, lcd_rs);
    }
    void data_write(uint32_t data) {
        bus.write32(PIOB_SODR, data);
        bus.write32(PIOA_CODR, lcd_cs);
        bus.write32(PIOA_SODR, lcd_cs);
    }
    uint32_t data_read() {
        bus.write32(PIOB_ODR, lcd_data);
        bus.write32(PIOA_CODR, lcd_rd);
        bus.write32(PIOA_SODR, lcd_wr);
        bus.write32(PIOA_CODR, lcd_cs);
        bus.write32(PIOA_SODR, lcd_rs);
        uint32_t word = bus.read32(PIOB_PDSR) & lcd_data;
        bus.write32(PIOA_SODR, lcd_cs);
        bus.write32(PIOA_SODR, lcd_rd);
        bus.write32(PIOA_CODR, lcd_wr);
        bus.write32(PIOA_CODR, lcd_rs);
        bus.write32(PIOB_OER, lcd_data);
        return word;
    }
    void command(uint32_t index, uint32_t value) {
        index_write(index);
        data_write(value);
    }
};

} // namespace sim::test
