// Fixture of the LCD driver's tests on the virtual board: the firmware's bus attached to the
// board's devices, the controller initialised, a probe on the bus pins, and readers of GRAM.
#pragma once

#include "bus_cycle_probe.h"
#include "sim/core/firmware_bus.h"
#include "sim/host/host_board.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace lcd_test {

constexpr int width = sim::LcdController::width;
constexpr int height = sim::LcdController::height;

class LcdOnBoard : public ::testing::Test {
  protected:
    // Runs tftlcd_init and clears the probe.
    void SetUp() override;

    const sim::LcdController& lcd() { return host.models().lcd(); }
    uint16_t gram(int x, int y) { return lcd().gram(x, y); }
    // Pixels of the screen that differ from `color`.
    int pixels_not(uint16_t color);
    // Paints every pixel with a colour of its own (from its position), through the model's
    // pins: the picture stream of the driver, one index write of GRAM data per pixel.
    void paint_pattern();
    static uint16_t pattern(int x, int y) { return static_cast<uint16_t>(x * 331 + y * 17 + 1); }
    // The glyph index whose image the text cell (column, row) shows in foreground `fg` on
    // background `bg`, or -1 for none; a blank cell matches glyph 0 (space).
    int glyph_in_cell(int column, int row, uint16_t fg, uint16_t bg);
    // The text of `cells` cells from (column, row), '?' for a cell that is no glyph.
    std::string text_at(int column, int row, int cells, uint16_t fg, uint16_t bg);

    sim::HostBoard host;
    BusCycleProbe probe{host.models()};
    sim::FirmwareBusScope scope{host};
};

} // namespace lcd_test
