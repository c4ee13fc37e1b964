// LCD controller model: decodes the bus cycles on the chip-select edges, checks the write
// cycle's timing and keeps registers, window, address counter and GRAM.
#include "lcd_controller.h"

#include <algorithm>
#include <numeric>

namespace sim {

FramePixels LcdController::glass() const {
    static const std::vector<uint16_t> black(screen::pixels, 0x0000);
    return FramePixels((display_on() ? gram_ : black).data(), screen::pixels);
}

LcdController::LcdController(DeviceContext& context, Pio& control, ControlPins pins, Pio& data)
    : context_(context), pins_(pins), data_(data), gram_(static_cast<size_t>(width) * height, 0),
      control_pins_(pins.all()), strobe_pins_(pins.rst | pins.wr | pins.rd),
      strobe_levels_(pins.rst | pins.rd), timing_(context.clock()) {
    regs_[TFTLCD_REG_WINDOW_LAST_COLUMN] = width - 1;
    regs_[TFTLCD_REG_WINDOW_LAST_ROW] = height - 1;
    take_walk();
    control.add_listener(*this, control_pins_);
    data.add_listener(data_lines_, data_pins);
}

void LcdController::DataLines::pins_changed(uint32_t, uint32_t) {
    // The controller's own word on the lines during a read is not the driver's data.
    if (!lcd.driving_) lcd.data_changed_ = lcd.context_.now();
}

// The write strobe is active (CS and WR low, RD high) or not, from cycle `now`.
inline void LcdController::strobe_to(bool active, Cycles now) {
    if (active == strobe_) return;
    strobe_ = active;
    if (!check_timing_) return;
    if (active)
        timing_.started(now);
    else
        timing_.ended(now, data_changed_);
}

// Most port stores are the write strobe's edges: CS alone moves, with RST and RD high and WR
// low, outside a read cycle (the controller drives the lines only in one). The strobe starts,
// or it ends and the data lines are latched. Every other change goes the whole way, which
// decodes these alike.
void LcdController::pins_changed(uint32_t changed, uint32_t levels) {
    if ((changed & control_pins_) == pins_.cs && (levels & strobe_pins_) == strobe_levels_ &&
        !read_in_cycle_) [[likely]] {
        const Cycles now = context_.now();
        const bool cs_high = levels & pins_.cs;
        strobe_to(!cs_high, now);
        if (cs_high)
            write_cycle(levels & pins_.rs, static_cast<uint16_t>(data_.levels() & data_pins), now);
        return;
    }
    other_change(changed, levels);
}

void LcdController::other_change(uint32_t changed, uint32_t levels) {
    bool rst = levels & pins_.rst;
    if ((changed & pins_.rst) && !rst) reset();
    if (!rst) {
        // Held in reset: the controller ignores the bus and drives nothing.
        if (driving_) set_drive(false);
        strobe_ = false;
        timing_.forget();
        return;
    }
    const Cycles now = context_.now();
    bool cs_low = !(levels & pins_.cs);
    strobe_to(cs_low && !(levels & pins_.wr) && (levels & pins_.rd), now);
    if ((changed & pins_.cs) && !cs_low) {
        // CS rose: the cycle ends. A read moves the GRAM counter once the word was taken;
        // a write cycle (WR low, RD high) latches the data lines.
        if (driving_) set_drive(false);
        if (read_in_cycle_) {
            if (index_ == TFTLCD_REG_GRAM_DATA) {
                if (dummy_pending_)
                    dummy_pending_ = false;
                else
                    advance_counter();
            }
            read_in_cycle_ = false;
        } else if (!(levels & pins_.wr) && (levels & pins_.rd)) {
            write_cycle(levels & pins_.rs, static_cast<uint16_t>(data_.levels() & data_pins), now);
        }
        return;
    }
    // A read: while CS and RD are low and RS is high the controller drives the data lines.
    bool reading = cs_low && !(levels & pins_.rd) && (levels & pins_.rs);
    if (reading != driving_) set_drive(reading);
}

uint64_t LcdController::data_writes_above(int y) const {
    return std::accumulate(row_writes_.begin(), row_writes_.begin() + y, uint64_t{0});
}

Cycles LcdController::last_data_write_above(int y) const {
    return *std::max_element(row_last_write_.begin(), row_last_write_.begin() + y);
}

void LcdController::reset() {
    regs_.fill(0);
    regs_[TFTLCD_REG_WINDOW_LAST_COLUMN] = width - 1;
    regs_[TFTLCD_REG_WINDOW_LAST_ROW] = height - 1;
    take_walk();
    index_ = 0;
    cx_ = cy_ = 0;
    dummy_pending_ = false;
    read_in_cycle_ = false;
    context_.log(name, EventWhat::lcd_reset);
    if (was_on_) context_.log(name, EventWhat::lcd_display_off);
    was_on_ = false;
}

// Moves the address counter along its walk: past the window's edge the moving coordinate
// wraps to the other edge and the other coordinate steps; past its edge that one wraps too.
inline void LcdController::advance_counter() {
    if (!vertical_) {
        if (x_axis_.step(cx_)) y_axis_.step(cy_);
    } else {
        if (y_axis_.step(cy_)) x_axis_.step(cx_);
    }
}

void LcdController::write_cycle(bool rs, uint16_t word, Cycles now) {
    if (!rs) {
        index_ = static_cast<uint8_t>(word);
        if (index_ == TFTLCD_REG_GRAM_DATA) dummy_pending_ = true;
        return;
    }
    if (index_ == TFTLCD_REG_GRAM_DATA)
        write_pixel(word, now);
    else
        write_register(word);
}

// A GRAM data write: the pixel at the counter (none outside the screen), and the counter moves.
inline void LcdController::write_pixel(uint16_t word, Cycles now) {
    ++data_writes_;
    last_data_write_ = now;
    if (cx_ < width && cy_ < height) {
        uint16_t& pixel = gram_[index(cx_, cy_)];
        gram_changes_ += pixel != word;
        pixel = word;
        ++row_writes_[cy_];
        row_last_write_[cy_] = now;
    }
    word_changes_ += word != last_gram_word_;
    last_gram_word_ = word;
    advance_counter();
}

void LcdController::write_register(uint16_t word) {
    if (index_ == TFTLCD_REG_COUNTER_COLUMN) cx_ = word & 0xFF;
    if (index_ == TFTLCD_REG_COUNTER_ROW) cy_ = word & 0x1FF;
    regs_[index_] = word;
    // Any register but GRAM's may be the window or the entry mode.
    take_walk();
    if (index_ == TFTLCD_REG_DISPLAY_CONTROL && display_on() != was_on_) {
        was_on_ = display_on();
        context_.log(name, was_on_ ? EventWhat::lcd_display_on : EventWhat::lcd_display_off);
    }
}

uint16_t LcdController::read_word() {
    if (index_ != TFTLCD_REG_GRAM_DATA) return regs_[index_];
    // The first read after selecting GRAM only loads the controller's read latch.
    if (dummy_pending_) return 0x0000;
    return cx_ < width && cy_ < height ? gram_[index(cx_, cy_)] : 0x0000;
}

// The counter's walk from the window's edges (each held inside the screen) and the entry mode:
// ID0 (bit 4) column up or down, ID1 (bit 5) row up or down, AM (bit 3) 0 = along the row
// first. Going up a coordinate wraps from the window's last edge to its first, going down from
// its first to its last.
void LcdController::take_walk() {
    auto edge = [this](uint8_t reg, int limit, uint16_t mask) {
        return std::min<int>(regs_[reg] & mask, limit - 1);
    };
    auto axis = [](bool up, int lo, int hi) { return up ? Axis{1, hi, lo} : Axis{-1, -lo, hi}; };
    const uint16_t mode = regs_[TFTLCD_REG_ENTRY_MODE];
    x_axis_ = axis(mode & 0x10, edge(TFTLCD_REG_WINDOW_FIRST_COLUMN, width, 0xFF),
                   edge(TFTLCD_REG_WINDOW_LAST_COLUMN, width, 0xFF));
    y_axis_ = axis(mode & 0x20, edge(TFTLCD_REG_WINDOW_FIRST_ROW, height, 0x1FF),
                   edge(TFTLCD_REG_WINDOW_LAST_ROW, height, 0x1FF));
    vertical_ = mode & 0x08;
}

void LcdController::set_drive(bool on) {
    driving_ = on;
    if (on) {
        read_in_cycle_ = true;
        data_.drive(data_pins, read_word());
    } else {
        data_.release(data_pins);
    }
}

} // namespace sim
