// A notable event of the virtual board as a value: which model, what happened, the number it
// is about (a frequency, a pin, a count) and, where a name belongs to it, that name; stamped
// with the emulated time. Turned into a log line only by to_text, at the log writer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sim {

enum class EventWhat {
    lcd_reset,
    lcd_display_on,
    lcd_display_off,
    pins_not_sampled, // PIO_PDSR read with the PIO's clock off
    pin_undefined,    // value: pin number
    oscillator_stable,
    pll_without_oscillator,
    pll_locked,           // value: Hz
    master_clock_waits,   // detail: the source that does not run yet
    master_clock_changed, // value: Hz; detail: the source
    written_without_key,  // detail: the register
    written_twice,        // detail: the register that accepts one write
    watchdog_on,          // value: WDV
    watchdog_off,
    watchdog_reset,           // detail: why
    overrun,                  // value: characters lost
    receiver_enabled,         // value: baud
    receiver_enabled_no_baud, // CD 0
    line_received,            // value: characters lost in it; detail: the line as read, ~ per loss
    framing_error,            // value: framing errors so far
    flash_too_slow,           // value: master clock Hz; detail: the wait states and their limit
    dma_buffer_end,           // value: characters of the next buffer; detail: the direction
    dma_buffers_done,         // detail: the direction; the channel has no buffer left
    flash_latch_narrow,       // value: the store's width in bits
    flash_command_refused,    // detail: the command and why
    monitor_started,          // value: baud
    monitor_refused,          // detail: what and why
};

struct Event {
    const char* source; // the model's name: "PMC", "USART0", "LCD"
    EventWhat what;
    uint64_t value = 0;
    std::string detail = {};
    double time = 0; // emulated seconds since reset

    // Equal in what they report; the time stamp is not compared.
    bool operator==(const Event& o) const {
        return std::string_view(source) == o.source && what == o.what && value == o.value &&
               detail == o.detail;
    }
};

// "PMC: PLL locked at 95846400 Hz" (no time stamp).
std::string to_text(const Event& e);

} // namespace sim
