// The log sentence of each kind of event: {v} stands for the value, {d} for the detail, {q} for
// the detail as a quoted string with C escapes (bytes from outside, such as a received line).
#include "event.h"

#include <array>

namespace sim {

namespace {
struct Sentence {
    EventWhat what;
    const char* text;
};
constexpr std::array sentences{
    Sentence{EventWhat::lcd_reset, "reset"},
    Sentence{EventWhat::lcd_display_on, "display on"},
    Sentence{EventWhat::lcd_display_off, "display off"},
    Sentence{EventWhat::pins_not_sampled,
             "PIO_PDSR read with the peripheral clock off; the pins are not sampled"},
    Sentence{EventWhat::pin_undefined, "pin {v} is not driven and has no pull-up; it reads 0"},
    Sentence{EventWhat::oscillator_stable, "main oscillator stable"},
    Sentence{EventWhat::pll_without_oscillator,
             "PLL started while the main oscillator is not stable"},
    Sentence{EventWhat::pll_locked, "PLL locked at {v} Hz"},
    Sentence{EventWhat::master_clock_waits,
             "master clock switched to the {d}, which is not running; MCKRDY waits for it"},
    Sentence{EventWhat::master_clock_changed, "master clock {v} Hz from the {d}"},
    Sentence{EventWhat::written_without_key, "{d} written without its key; ignored"},
    Sentence{EventWhat::written_twice,
             "{d} written again after reset; ignored (it accepts one write)"},
    Sentence{EventWhat::watchdog_on, "watchdog on, WDV {v}"},
    Sentence{EventWhat::watchdog_off, "watchdog off"},
    Sentence{EventWhat::watchdog_reset, "{d}: watchdog reset"},
    Sentence{EventWhat::overrun, "characters lost to overrun: {v}"},
    Sentence{EventWhat::receiver_enabled, "receiver enabled at {v} baud"},
    Sentence{EventWhat::receiver_enabled_no_baud, "receiver enabled, CD 0: baud-rate clock off"},
    Sentence{EventWhat::line_received, "received {q}"},
    Sentence{EventWhat::framing_error, "framing error: stop bit low ({v} so far)"},
    Sentence{EventWhat::flash_too_slow,
             "warning: master clock {v} Hz is too fast for the flash: {d}"},
    Sentence{EventWhat::dma_buffer_end,
             "DMA {d} buffer done; the next one ({v} characters) follows"},
    Sentence{EventWhat::dma_buffers_done, "DMA {d} buffers done, no next one: the channel waits"},
    Sentence{EventWhat::flash_latch_narrow,
             "{v}-bit store to the flash; the page latch takes whole words only, ignored"},
    Sentence{EventWhat::flash_command_refused, "flash command refused: {d}"},
    Sentence{EventWhat::monitor_started, "boot monitor on the DBGU at {v} baud"},
    Sentence{EventWhat::monitor_refused, "boot monitor: {d}"},
};

constexpr bool in_enum_order() {
    for (size_t i = 0; i < sentences.size(); ++i)
        if (static_cast<size_t>(sentences[i].what) != i) return false;
    return true;
}
static_assert(in_enum_order(), "one sentence per EventWhat, in its order");

std::string quoted(std::string_view bytes) {
    std::string out = "\"";
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (b < 0x20 || b >= 0x7F) {
            constexpr char digits[] = "0123456789abcdef";
            out += "\\x";
            out += digits[b >> 4];
            out += digits[b & 0xF];
        } else {
            out += c;
        }
    }
    return out + '"';
}
} // namespace

std::string to_text(const Event& e) {
    std::string out = std::string(e.source) + ": ";
    std::string_view t = sentences[static_cast<size_t>(e.what)].text;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t.substr(i, 3) == "{v}") {
            out += std::to_string(e.value);
            i += 2;
        } else if (t.substr(i, 3) == "{d}") {
            out += e.detail;
            i += 2;
        } else if (t.substr(i, 3) == "{q}") {
            out += quoted(e.detail);
            i += 2;
        } else {
            out += t[i];
        }
    }
    return out;
}

} // namespace sim
