// The traced pins, where the board has them, and the time stamps in emulated nanoseconds.
#include "pin_trace.h"

#include "board/AT91SAM7X256.h"

#include <bit>
#include <cmath>

namespace sim {

PinTrace::PinTrace(Board& board, std::ostream& out, trace::TimeWindow window, trace::BusStyle buses,
                   TracedPins pins)
    : board_(board), context_(board.context()), writer_(out, "board", window, buses) {
    add(pioa_, board.pioa(), "RXD0", PA_RXD0);
    add(pioa_, board.pioa(), "TXD0", PA_TXD0);
    if (pins == TracedPins::all) {
        const LcdController::ControlPins& lcd = Board::lcd_control_pins;
        add(pioa_, board.pioa(), "RST", lcd.rst);
        add(pioa_, board.pioa(), "RS", lcd.rs);
        add(pioa_, board.pioa(), "CS", lcd.cs);
        add(pioa_, board.pioa(), "WR", lcd.wr);
        add(pioa_, board.pioa(), "RD", lcd.rd);
        add(piob_, board.piob(), "D", LcdController::data_pins);
    }
    uint32_t mask_a = 0, mask_b = 0;
    for (const Signal& s : pioa_.signals)
        mask_a |= s.mask;
    for (const Signal& s : piob_.signals)
        mask_b |= s.mask;
    board.pioa().add_listener(pioa_, mask_a);
    if (mask_b != 0) board.piob().add_listener(piob_, mask_b);
}

PinTrace::~PinTrace() {
    board_.pioa().remove_listener(pioa_);
    board_.piob().remove_listener(piob_);
}

void PinTrace::add(Port& port, const Pio& pio, const char* name, uint32_t mask) {
    const auto shift = static_cast<unsigned>(std::countr_zero(mask));
    const auto width = static_cast<unsigned>(std::popcount(mask));
    const uint32_t initial = (pio.levels() & mask) >> shift;
    port.signals.push_back({writer_.add_signal(name, width, initial), mask, shift});
}

// Emulated time, integrated across every change of the master clock; a double holds it to
// well under a nanosecond for days of emulated time.
trace::Nanoseconds PinTrace::now() const {
    return static_cast<trace::Nanoseconds>(std::llround(context_.clock().seconds() * 1e9));
}

void PinTrace::Port::pins_changed(uint32_t changed, uint32_t levels) {
    const trace::Nanoseconds t = trace_.now();
    for (const Signal& s : signals)
        if (changed & s.mask) trace_.writer_.change(s.id, t, (levels & s.mask) >> s.shift);
}

void PinTrace::finish() {
    writer_.finish(now());
}

} // namespace sim
