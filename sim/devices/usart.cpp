// USART model. Covers asynchronous frames as 10 bit times (start, 8 data, stop) at master clock
// / (16 x CD): a receiver that finds a start bit at a falling edge of RXD and samples every bit
// in its middle (FRAME when the stop bit is low), its single holding register with overrun,
// receiver and transmitter enable and reset, a transmit holding register in front of the
// shift register whose characters go out on TXD, and the registers the firmware sets up
// (stored). Not modelled: other frame formats, 8-fold oversampling (OVER), the fractional
// divider, the start bit found to within one 16x sampling tick (here: at the edge's cycle),
// synchronous, IrDA, ISO7816 and RS485 modes, time-out, time-guard, breaks, hardware
// handshaking, interrupts. Its PDC channels (pdc.h) take each received character from US_RHR
// at the cycle it arrives and put each character to send into US_THR as soon as it is empty.
#include "usart.h"

#include <algorithm>
#include <optional>
#include <string>

namespace sim {

namespace {
constexpr uint32_t register_base = 0; // one of two USARTs: the names are offsets
// The USART's registers, then its DMA channels' at + 0x100.
constexpr Register register_table[] = {US_REGISTERS(SIM_REGISTER) PDC_REGISTERS(SIM_REGISTER)};
constexpr uint32_t brgr_cd_mask = 0xFFFF;
constexpr uint32_t oversampling = 16;
constexpr uint32_t cycles_per_char_per_cd = oversampling * trace::uart_frame_bits;
constexpr unsigned stop_bit = trace::uart_frame_bits - 1;
} // namespace

Usart::Usart(DeviceContext& context, const char* name, Pio& port, uint32_t rxd, uint32_t txd)
    : Device(register_table, register_base), context_(context), name_(name), port_(port), rxd_(rxd),
      txd_(txd), pdc_(context, name, stored()) {
    port_.add_listener(*this, rxd_);
}

Cycles Usart::char_cycles() const {
    return Cycles{cycles_per_char_per_cd} * (reg(US_BRGR) & brgr_cd_mask);
}

Cycles Usart::bit_cycles() const {
    return Cycles{oversampling} * (reg(US_BRGR) & brgr_cd_mask);
}

bool Usart::owns_pins(uint32_t pins) const {
    // The pins belong to the USART when the PIO has let them go and selects peripheral A.
    return (port_.psr() & pins) == 0 && (port_.absr() & pins) == 0;
}

bool Usart::baud_clock() const {
    return clock_ && (reg(US_BRGR) & brgr_cd_mask) != 0;
}

bool Usart::rx_listening() const {
    return rx_enabled_ && baud_clock() && owns_pins(rxd_);
}

void Usart::set_clock(bool on) {
    const bool was_listening = rx_listening();
    clock_ = on;
    start_timer();
    rx_listening_changed(was_listening);
}

void Usart::pins_changed(uint32_t, uint32_t levels) {
    const trace::LineEdge edge{context_.now(), (levels & rxd_) != 0};
    rx_last_edge_ = edge;
    if (rx_in_frame_)
        rx_edges_.push_back(edge);
    else if (!edge.level && rx_listening())
        rx_start_frame_at_last_edge();
}

// A receiver that starts to listen looks for the next falling edge at or after this moment:
// the line being low already is no start bit, it may be in the middle of a character.
void Usart::rx_listening_changed(bool was_listening) {
    const bool listening = rx_listening();
    if (listening == was_listening) return;
    if (!listening) {
        rx_abandon_frame();
        return;
    }
    if (!rx_last_edge_.level && rx_last_edge_.time == context_.now()) rx_start_frame_at_last_edge();
}

void Usart::rx_start_frame_at_last_edge() {
    rx_edges_.assign(1, rx_last_edge_);
    rx_start_frame();
}

// The frame that starts with the first of rx_edges_ is sampled in one go when its stop bit's
// middle has passed, from the level changes seen since: 16 x CD cycles a bit, each bit in its
// middle.
void Usart::rx_start_frame() {
    rx_in_frame_ = true;
    rx_frame_start_ = rx_edges_.front().time;
    rx_bit_ = bit_cycles();
    Scheduler& sched = context_.scheduler();
    rx_event_ = sched.at(rx_frame_start_ + stop_bit * rx_bit_ + rx_bit_ / 2,
                         {name(), "receive frame"}, [this] { rx_frame_done(); });
}

void Usart::rx_abandon_frame() {
    if (!rx_in_frame_) return;
    rx_in_frame_ = false;
    context_.scheduler().cancel(rx_event_);
}

bool Usart::rx_level_at(Cycles t) const {
    bool level = true;
    for (const trace::LineEdge& e : rx_edges_) {
        if (e.time > t) break;
        level = e.level;
    }
    return level;
}

void Usart::rx_frame_done() {
    rx_in_frame_ = false;
    auto sample = [this](unsigned bit) {
        return rx_level_at(rx_frame_start_ + bit * rx_bit_ + rx_bit_ / 2);
    };
    if (sample(0)) {
        // The line was high again in the start bit's middle: a glitch, no start bit. The
        // receiver looks again from there on.
        const Cycles middle = rx_frame_start_ + rx_bit_ / 2;
        auto next = std::find_if(rx_edges_.begin(), rx_edges_.end(),
                                 [middle](const auto& e) { return e.time > middle && !e.level; });
        if (next == rx_edges_.end()) return;
        rx_edges_.erase(rx_edges_.begin(), next);
        rx_start_frame();
        return;
    }
    uint8_t byte = 0;
    for (unsigned bit = 1; bit < stop_bit; ++bit)
        if (sample(bit)) byte |= static_cast<uint8_t>(1u << (bit - 1));
    rx_take(byte, sample(stop_bit));
    // A falling edge right at the stop bit's middle starts the next frame.
    if (!rx_last_edge_.level && rx_last_edge_.time == context_.now() && rx_listening())
        rx_start_frame_at_last_edge();
}

void Usart::rx_take(uint8_t byte, bool stop_bit_high) {
    ++received_;
    if (rxrdy_) {
        ovre_ = true;
        ++overrun_lost_;
        ++overruns_;
    }
    reg(US_RHR) = byte;
    rxrdy_ = true;
    if (!stop_bit_high) {
        frame_ = true;
        ++framing_errors_;
        context_.log(name_, EventWhat::framing_error, framing_errors_);
    }
    pdc_receive();
}

// The character in US_RHR, taken by whoever reads it (the firmware or the receive channel).
uint8_t Usart::deliver() {
    const bool delivered = rxrdy_;
    const uint64_t lost = overrun_lost_;
    rxrdy_ = false;
    if (overrun_lost_ != 0) {
        context_.log(name_, EventWhat::overrun, overrun_lost_);
        overrun_lost_ = 0;
    }
    if (delivered) {
        for (RxReader* reader : rx_readers_)
            reader->rx_read(static_cast<uint8_t>(reg(US_RHR)), lost);
    }
    return static_cast<uint8_t>(reg(US_RHR));
}

void Usart::pdc_receive() {
    if (rxrdy_ && pdc_.receiving()) pdc_.store(deliver());
}

// The transmit channel fills US_THR whenever it is empty.
void Usart::pdc_transmit() {
    while (tx_enabled_ && !thr_full_ && pdc_.transmitting()) {
        const std::optional<uint8_t> byte = pdc_.fetch();
        if (!byte) return;
        thr_ = *byte;
        thr_full_ = true;
        if (!shifting_) start_shift();
    }
}

uint32_t Usart::read(uint32_t offset) {
    if (offset == US_RHR || offset == PERIPH_RPR || offset == PERIPH_RCR) {
        for (RxReader* reader : rx_readers_)
            reader->rx_looked();
    }
    if (Pdc::holds(offset)) {
        // A firmware that waits on the receive counter polls for the next character.
        if (offset == PERIPH_RCR && !rxrdy_ && pdc_.receiving() && rx_source_ != nullptr &&
            rx_listening())
            rx_source_->rx_polled();
        return Device::read(offset);
    }
    switch (offset) {
    case US_CSR:
        if (!rxrdy_ && rx_source_ != nullptr && rx_listening()) rx_source_->rx_polled();
        return (rxrdy_ ? US_CSR_RXRDY : 0) | (tx_enabled_ && !thr_full_ ? US_CSR_TXRDY : 0) |
               (ovre_ ? US_CSR_OVRE : 0) | (frame_ ? US_CSR_FRAME : 0) |
               (tx_enabled_ && !thr_full_ && !shifting_ ? US_CSR_TXEMPTY : 0) | pdc_.status();
    case US_RHR:
        return deliver();
    default: // US_NER among them: it counts ISO7816 errors only
        return Device::read(offset);
    }
}

void Usart::write(uint32_t offset, uint32_t value) {
    if (Pdc::holds(offset)) {
        pdc_.write(offset, value);
        pdc_receive();
        pdc_transmit();
        return;
    }
    switch (offset) {
    case US_CR:
        control(value);
        return;
    case US_IER:
        reg(US_IMR) |= value;
        return;
    case US_IDR:
        reg(US_IMR) &= ~value;
        return;
    case US_THR:
        if (!tx_enabled_) return; // a disabled transmitter takes no character
        thr_ = static_cast<uint8_t>(value);
        thr_full_ = true;
        if (!shifting_) start_shift();
        return;
    case US_BRGR: {
        const bool was_listening = rx_listening();
        reg(US_BRGR) = value;
        start_timer();
        rx_listening_changed(was_listening);
        return;
    }
    default:
        Device::write(offset, value);
    }
}

// As US_CR's disables and resets (which clear the receiver's status), then every register at
// its reset value, the DMA channels' with them; the counts since power-up stay (they are the
// run's, not the chip's).
void Usart::reset() {
    control(US_CR_RXDIS | US_CR_TXDIS);
    control(US_CR_RSTRX | US_CR_RSTTX | US_CR_RSTSTA);
    reset_registers();
    logged_brgr_ = ~0u;
    pdc_.reset();
}

// US_CR: resets first, then enables, a disable winning over an enable written with it.
void Usart::control(uint32_t value) {
    if (value & US_CR_RSTRX) {
        rx_enabled_ = false;
        rxrdy_ = false; // the character waiting in US_RHR is dropped
        rx_abandon_frame();
    }
    if (value & US_CR_RSTTX) {
        tx_enabled_ = false;
        thr_full_ = shifting_ = false;
        context_.scheduler().cancel(shift_event_);
        stop_tx_line();
    }
    if (value & US_CR_RSTSTA) ovre_ = frame_ = false;
    const bool was_listening = rx_listening();
    if ((value & US_CR_RXEN) && !(value & US_CR_RXDIS)) rx_enabled_ = true;
    if (value & US_CR_RXDIS) rx_enabled_ = false;
    if ((value & US_CR_TXEN) && !(value & US_CR_TXDIS)) {
        tx_enabled_ = true;
        if (thr_full_ && !shifting_) start_shift();
    }
    if (value & US_CR_TXDIS) tx_enabled_ = false;
    pdc_transmit();
    rx_listening_changed(was_listening);
    if (rx_enabled_ && !was_listening && reg(US_BRGR) != logged_brgr_) {
        logged_brgr_ = reg(US_BRGR);
        uint32_t cd = reg(US_BRGR) & brgr_cd_mask;
        if (cd == 0)
            context_.log(name_, EventWhat::receiver_enabled_no_baud);
        else
            context_.log(name_, EventWhat::receiver_enabled, context_.clock().hz() / (16 * cd));
    }
}

void Usart::start_shift() {
    shift_ = thr_;
    thr_full_ = false;
    shifting_ = true;
    start_timer();
}

// The shift register sends only while the baud-rate clock runs. Its character's waveform goes
// out on TXD edge by edge; the time base is master-clock cycles with a bit of 16 x CD cycles
// (one "second" of it is one bit, so the rate is 1).
void Usart::start_timer() {
    Scheduler& sched = context_.scheduler();
    if (!shifting_ || !baud_clock() || sched.pending(shift_event_)) return;
    shift_event_ = sched.after(char_cycles(), {name(), "transmit shift"}, [this] { shift_done(); });
    const auto edges = trace::uart_character_edges(shift_, context_.now(), bit_cycles(), 1);
    tx_edges_.assign(edges.begin(), edges.end());
    context_.scheduler().cancel(tx_edge_event_);
    tx_edge_event_ =
        sched.at(tx_edges_.front().time, {name(), "TXD edge"}, [this] { next_tx_edge(); });
}

void Usart::next_tx_edge() {
    const trace::LineEdge edge = tx_edges_.front();
    tx_edges_.pop_front();
    if (owns_pins(txd_)) port_.drive(txd_, edge.level ? txd_ : 0);
    if (!tx_edges_.empty())
        tx_edge_event_ = context_.scheduler().at(tx_edges_.front().time, {name(), "TXD edge"},
                                                 [this] { next_tx_edge(); });
}

// A transmitter reset in the middle of a character leaves TXD idle (high).
void Usart::stop_tx_line() {
    if (tx_edges_.empty()) return;
    context_.scheduler().cancel(tx_edge_event_);
    tx_edges_.clear();
    if (owns_pins(txd_)) port_.drive(txd_, txd_);
}

void Usart::shift_done() {
    if (owns_pins(txd_)) transmitted_.push(static_cast<char>(shift_));
    shifting_ = false;
    if (thr_full_) start_shift();
    pdc_transmit();
}

} // namespace sim
