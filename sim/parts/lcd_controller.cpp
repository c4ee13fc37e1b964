// LCD controller model: decodes the bus cycles on the chip-select edges, checks the write
// cycle's timing and keeps registers, window, address counter and GRAM.
#include "lcd_controller.h"

#include "sim/core/device.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <string>

namespace sim {

FramePixels LcdController::glass() const {
    static const std::vector<uint16_t> black(screen::pixels, 0x0000);
    return FramePixels((display_on() ? gram_ : black).data(), screen::pixels);
}

LcdController::LcdController(DeviceContext& context, Pio& control, ControlPins pins, Pio& data)
    : context_(context), pins_(pins), data_(data), gram_(static_cast<size_t>(width) * height, 0) {
    regs_[TFTLCD_REG_WINDOW_LAST_COLUMN] = width - 1;
    regs_[TFTLCD_REG_WINDOW_LAST_ROW] = height - 1;
    control.add_listener(*this, pins_.all());
    data.add_listener(data_lines_, data_pins);
}

void LcdController::DataLines::pins_changed(uint32_t, uint32_t) {
    // The controller's own word on the lines during a read is not the driver's data.
    if (!lcd.driving_) lcd.data_changed_ = lcd.context_.now();
}

double LcdController::now_ns() const {
    return context_.clock().seconds() * 1e9;
}

namespace {

// A measured time below its limit: "write strobe low 41.7 ns, the controller needs at least
// 50 ns".
[[noreturn, gnu::cold]] void too_fast(double measured, double limit, const char* what) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "LCD bus too fast: %s %.1f ns, the controller needs at least %.0f ns", what,
                  measured, limit);
    throw SimError(text);
}

inline void require(double measured, double limit, const char* what) {
    if (measured < limit - 1e-6) too_fast(measured, limit, what);
}

} // namespace

// The strobe starts (active) or ends: the limits of the write cycle that it starts or ends.
void LcdController::strobe_edge(bool active) {
    const double t = now_ns();
    if (active) {
        if (strobe_fell_) require(t - *strobe_fell_, lcd_write_timing.cycle, "write cycle");
        if (strobe_rose_)
            require(t - *strobe_rose_, lcd_write_timing.strobe_high, "write strobe high");
        strobe_fell_ = t;
    } else {
        if (strobe_fell_)
            require(t - *strobe_fell_, lcd_write_timing.strobe_low, "write strobe low");
        require(t - context_.clock().seconds_at(data_changed_) * 1e9, lcd_write_timing.data_setup,
                "data set-up before the strobe ends");
        strobe_rose_ = t;
    }
}

void LcdController::pins_changed(uint32_t changed, uint32_t levels) {
    bool rst = levels & pins_.rst;
    if ((changed & pins_.rst) && !rst) reset();
    if (!rst) {
        // Held in reset: the controller ignores the bus and drives nothing.
        if (driving_) set_drive(false);
        strobe_ = false;
        strobe_fell_.reset();
        strobe_rose_.reset();
        return;
    }
    bool cs_low = !(levels & pins_.cs);
    const bool strobe = cs_low && !(levels & pins_.wr) && (levels & pins_.rd);
    if (strobe != strobe_) {
        strobe_ = strobe;
        if (check_timing_) strobe_edge(strobe);
    }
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
            write_cycle(levels & pins_.rs, static_cast<uint16_t>(data_.levels() & data_pins));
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
    index_ = 0;
    cx_ = cy_ = 0;
    dummy_pending_ = false;
    read_in_cycle_ = false;
    context_.log(name, EventWhat::lcd_reset);
    if (was_on_) context_.log(name, EventWhat::lcd_display_off);
    was_on_ = false;
}

void LcdController::write_cycle(bool rs, uint16_t word) {
    if (!rs) {
        index_ = static_cast<uint8_t>(word);
        if (index_ == TFTLCD_REG_GRAM_DATA) dummy_pending_ = true;
        return;
    }
    write_data(word);
}

void LcdController::write_data(uint16_t word) {
    switch (index_) {
    case TFTLCD_REG_GRAM_DATA:
        ++data_writes_;
        last_data_write_ = context_.now();
        if (cx_ < width && cy_ < height) {
            uint16_t& pixel = gram_[index(cx_, cy_)];
            gram_changes_ += pixel != word;
            pixel = word;
            ++row_writes_[cy_];
            row_last_write_[cy_] = last_data_write_;
        }
        word_changes_ += word != last_gram_word_;
        last_gram_word_ = word;
        advance_counter();
        return;
    case TFTLCD_REG_COUNTER_COLUMN:
        cx_ = word & 0xFF;
        break;
    case TFTLCD_REG_COUNTER_ROW:
        cy_ = word & 0x1FF;
        break;
    default:
        break;
    }
    regs_[index_] = word;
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

// Moves the address counter as the entry mode says: ID0 (bit 4) column up or down, ID1
// (bit 5) row up or down, AM (bit 3) 0 = along the row first. Past the window's edge the
// moving coordinate wraps to the other edge and the other coordinate steps; past its edge
// that one wraps too.
void LcdController::advance_counter() {
    auto edge = [this](uint8_t reg, int limit, uint16_t mask) {
        return std::min<int>(regs_[reg] & mask, limit - 1);
    };
    int x0 = edge(TFTLCD_REG_WINDOW_FIRST_COLUMN, width, 0xFF),
        x1 = edge(TFTLCD_REG_WINDOW_LAST_COLUMN, width, 0xFF);
    int y0 = edge(TFTLCD_REG_WINDOW_FIRST_ROW, height, 0x1FF),
        y1 = edge(TFTLCD_REG_WINDOW_LAST_ROW, height, 0x1FF);
    uint16_t mode = regs_[TFTLCD_REG_ENTRY_MODE];
    bool x_up = mode & 0x10, y_up = mode & 0x20, vertical = mode & 0x08;
    // One step of v inside [lo, hi]; true when it wrapped.
    auto step = [](int& v, bool up, int lo, int hi) {
        if (up ? v >= hi : v <= lo) {
            v = up ? lo : hi;
            return true;
        }
        v += up ? 1 : -1;
        return false;
    };
    if (!vertical) {
        if (step(cx_, x_up, x0, x1)) step(cy_, y_up, y0, y1);
    } else {
        if (step(cy_, y_up, y0, y1)) step(cx_, x_up, x0, x1);
    }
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
