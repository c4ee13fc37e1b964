// Model of the TFT module's controller as seen from its pins: an 80-system 16-bit parallel bus
// on one port's pins 0-15 with RST, RS, CS, WR and RD on another port (the board says which
// pins), register-indexed (the registers the driver and the model share are in
// lcd/lcd_register_indices.h), with a 240 x 320 RGB565 GRAM behind a window and an address
// counter. It acts on pin edges only, so the firmware's bus cycles
// (and their mistakes) land here as they would on the glass. With its bus-timing checks on, a
// write cycle faster than the controller takes is an error of the run. Not modelled: the
// panel's power and timing registers (stored only), gamma, scrolling, partial display.
#pragma once

#include "lcd/lcd_register_indices.h"
#include "sim/core/device_context.h"
#include "sim/devices/pio.h"
#include "sim/parts/lcd_controller_timing.h"
#include "sim/screen/frame.h"
#include "sim/screen/geometry.h"

#include <array>
#include <cstdint>
#include <vector>

namespace sim {

class LcdController final : public PinListener {
  public:
    static constexpr int width = screen::width, height = screen::height;
    static constexpr const char* name = "LCD";
    // Where the control lines are on the control port, one bit each.
    struct ControlPins {
        uint32_t rst, rs, cs, wr, rd;
        constexpr uint32_t all() const { return rst | rs | cs | wr | rd; }
    };
    static constexpr uint32_t data_pins = 0xFFFF; // D0-15 on the data port's bits 15:0

    // Listens to the control port's pins and the data port's; drives the data port during
    // reads.
    LcdController(DeviceContext& context, Pio& control, ControlPins pins, Pio& data);

    // Off by default: a board with no CPU has no bus timing. On, a write cycle that breaks a
    // limit of lcd_write_timing throws SimError naming the limit.
    void check_bus_timing(bool on) { check_timing_ = on; }

    uint16_t gram(int x, int y) const { return gram_[index(x, y)]; }
    // What the glass shows: GRAM while display control has bits 1:0 set, else black.
    uint16_t shown(int x, int y) const { return display_on() ? gram(x, y) : 0x0000; }
    bool display_on() const { return (regs_[TFTLCD_REG_DISPLAY_CONTROL] & 0x3) == 0x3; }
    // The whole glass as shown(), without a copy (until the next bus cycle), and its version:
    // GRAM's changes of content and the display's state, the same while the glass is.
    FramePixels glass() const;
    uint64_t glass_version() const { return 2 * gram_changes_ + (display_on() ? 1 : 0); }
    uint16_t reg(uint8_t index) const { return regs_[index]; }
    uint64_t data_writes() const { return data_writes_; }
    // The master-clock cycle of the last GRAM data write (0 before the first).
    Cycles last_data_write() const { return last_data_write_; }
    // GRAM data writes that landed on the pixel rows above `y` (0 to height), and the cycle of
    // the last of them (0 before the first): for a reader of part of the screen.
    uint64_t data_writes_above(int y) const;
    Cycles last_data_write_above(int y) const;
    // GRAM writes whose word differs from the GRAM word written before: the times a driver
    // that streams pixels must change the data lines, at least.
    uint64_t word_changes() const { return word_changes_; }

    // The register the last index write selected, and the address counter.
    uint8_t selected() const { return index_; }
    int counter_x() const { return cx_; }
    int counter_y() const { return cy_; }

    void pins_changed(uint32_t changed, uint32_t levels) override;

  private:
    // One coordinate of the address counter's walk through the window: `sign` +1 or -1, and
    // where it wraps: at or past `last` (as sign * coordinate) it goes back to `first`.
    struct Axis {
        int sign, last, first;
        // One step; true when it wrapped.
        bool step(int& v) const {
            if (v * sign >= last) {
                v = first;
                return true;
            }
            v += sign;
            return false;
        }
    };

    static size_t index(int x, int y) { return static_cast<size_t>(y) * width + x; }
    [[gnu::noinline]] void other_change(uint32_t changed, uint32_t levels);
    [[gnu::always_inline]] void strobe_to(bool active, Cycles now);
    void reset();
    void write_cycle(bool rs, uint16_t word, Cycles now);
    [[gnu::always_inline]] void write_pixel(uint16_t word, Cycles now);
    [[gnu::noinline]] void write_register(uint16_t word);
    uint16_t read_word();
    [[gnu::always_inline]] void advance_counter();
    void take_walk();
    void set_drive(bool on);

    // Tells the controller when the data lines last changed.
    struct DataLines final : PinListener {
        explicit DataLines(LcdController& lcd) : lcd(lcd) {}
        void pins_changed(uint32_t, uint32_t) override;
        LcdController& lcd;
    };

    DeviceContext& context_;
    const ControlPins pins_;
    Pio& data_;
    std::array<uint16_t, 256> regs_{};
    std::vector<uint16_t> gram_; // initial content 0
    uint8_t index_ = 0;
    int cx_ = 0, cy_ = 0;
    // The counter's walk as the window and entry mode registers say (taken again at each
    // register write).
    Axis x_axis_{}, y_axis_{};
    bool vertical_ = false;      // the row moves first
    bool dummy_pending_ = false; // the next GRAM read is the dummy read
    bool driving_ = false;       // a read puts a word on the data pins
    bool read_in_cycle_ = false; // this CS-low period read GRAM (set whenever driving_ is)
    bool was_on_ = false;        // display state last reported
    uint64_t data_writes_ = 0;
    Cycles last_data_write_ = 0;
    std::array<uint64_t, height> row_writes_{}; // data writes by the pixel row they landed on
    std::array<Cycles, height> row_last_write_{};
    uint64_t word_changes_ = 0;
    uint16_t last_gram_word_ = 0;
    uint64_t gram_changes_ = 0; // GRAM writes that changed the pixel's value

    // The write strobe's edges, most port stores, are CS alone of the control pins moving while
    // these pins (RST, WR, RD) are at these levels (RST and RD high, WR low).
    const uint32_t control_pins_, strobe_pins_, strobe_levels_;
    // Bus timing.
    DataLines data_lines_{*this};
    bool check_timing_ = false;
    bool strobe_ = false; // a write strobe is active
    LcdStrobeTiming timing_;
    Cycles data_changed_ = 0; // the master-clock cycle
};

} // namespace sim
