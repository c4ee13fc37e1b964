// USART model. Covers asynchronous frames as 10 bit times (start, 8 data, stop) at master clock
// / (16 x CD), the receiver's single holding register with overrun, receiver and transmitter
// enable and reset, a transmit holding register in front of the shift register, and the
// registers the firmware sets up (stored). Not modelled: other frame formats, 8-fold
// oversampling (OVER), the fractional divider, synchronous, IrDA, ISO7816 and RS485 modes,
// time-out, time-guard, breaks, hardware handshaking, interrupts and the PDC.
#include "usart.h"

#include <string>

namespace sim {

namespace {
constexpr Register register_table[] = {
    {Usart::US_CR, "US_CR", Access::write_only},
    {Usart::US_MR, "US_MR", Access::read_write},
    {Usart::US_IER, "US_IER", Access::write_only},
    {Usart::US_IDR, "US_IDR", Access::write_only},
    {Usart::US_IMR, "US_IMR", Access::read_only},
    {Usart::US_CSR, "US_CSR", Access::read_only},
    {Usart::US_RHR, "US_RHR", Access::read_only},
    {Usart::US_THR, "US_THR", Access::write_only},
    {Usart::US_BRGR, "US_BRGR", Access::read_write},
    {Usart::US_RTOR, "US_RTOR", Access::read_write},
    {Usart::US_TTGR, "US_TTGR", Access::read_write},
    {Usart::US_FIDI, "US_FIDI", Access::read_write, 0x00000174},
    {Usart::US_NER, "US_NER", Access::read_only},
    {Usart::US_IF, "US_IF", Access::read_write},
};
constexpr uint32_t brgr_cd_mask = 0xFFFF;
constexpr uint32_t cycles_per_char_per_cd = 16 * 10; // 16-fold oversampling, 10 bit times
} // namespace

Usart::Usart(DeviceContext& context, const char* name, const Pio& port, uint32_t rxd, uint32_t txd)
    : Device(register_table), context_(context), name_(name), port_(port), rxd_(rxd), txd_(txd) {}

Cycles Usart::char_cycles() const {
    return Cycles{cycles_per_char_per_cd} * (brgr_ & brgr_cd_mask);
}

bool Usart::owns_pins(uint32_t pins) const {
    // The pins belong to the USART when the PIO has let them go and selects peripheral A.
    return (port_.psr() & pins) == 0 && (port_.absr() & pins) == 0;
}

bool Usart::baud_clock() const {
    return clock_ && (brgr_ & brgr_cd_mask) != 0;
}

bool Usart::rx_listening() const {
    return rx_enabled_ && baud_clock() && owns_pins(rxd_);
}

unsigned Usart::rx_arrive(uint8_t byte) {
    if (!rx_listening()) return 1;
    unsigned lost = 0;
    if (rxrdy_) {
        ovre_ = true;
        ++overrun_lost_;
        lost = 1;
    }
    rhr_ = byte;
    rxrdy_ = true;
    return lost;
}

void Usart::set_clock(bool on) {
    clock_ = on;
    start_timer();
}

uint32_t Usart::read(uint32_t offset) {
    switch (offset) {
    case US_MR:
        return mr_;
    case US_IMR:
        return imr_;
    case US_CSR:
        if (!rxrdy_ && rx_source_ != nullptr && rx_listening()) rx_source_->rx_polled();
        return (rxrdy_ ? CSR_RXRDY : 0) | (tx_enabled_ && !thr_full_ ? CSR_TXRDY : 0) |
               (ovre_ ? CSR_OVRE : 0) | (tx_enabled_ && !thr_full_ && !shifting_ ? CSR_TXEMPTY : 0);
    case US_RHR: {
        const bool delivered = rxrdy_;
        const uint64_t lost = overrun_lost_;
        rxrdy_ = false;
        if (overrun_lost_ != 0) {
            context_.log(name_, EventWhat::overrun, overrun_lost_);
            overrun_lost_ = 0;
        }
        if (delivered && rx_reader_ != nullptr) rx_reader_->rx_read(rhr_, lost);
        return rhr_;
    }
    case US_BRGR:
        return brgr_;
    case US_RTOR:
        return rtor_;
    case US_TTGR:
        return ttgr_;
    case US_FIDI:
        return fidi_;
    case US_NER:
        return 0; // no parity or framing errors happen here
    case US_IF:
        return if_;
    default:
        unmodelled(offset, "read");
    }
}

void Usart::write(uint32_t offset, uint32_t value) {
    switch (offset) {
    case US_CR:
        control(value);
        return;
    case US_MR:
        mr_ = value;
        return;
    case US_IER:
        imr_ |= value;
        return;
    case US_IDR:
        imr_ &= ~value;
        return;
    case US_THR:
        if (!tx_enabled_) return; // a disabled transmitter takes no character
        thr_ = static_cast<uint8_t>(value);
        thr_full_ = true;
        if (!shifting_) start_shift();
        return;
    case US_BRGR:
        brgr_ = value;
        start_timer();
        return;
    case US_RTOR:
        rtor_ = value;
        return;
    case US_TTGR:
        ttgr_ = value;
        return;
    case US_FIDI:
        fidi_ = value;
        return;
    case US_IF:
        if_ = value;
        return;
    default:
        unmodelled(offset, "write");
    }
}

// US_CR: resets first, then enables, a disable winning over an enable written with it.
void Usart::control(uint32_t value) {
    if (value & CR_RSTRX) {
        rx_enabled_ = false;
        rxrdy_ = false; // the character waiting in US_RHR is dropped
    }
    if (value & CR_RSTTX) {
        tx_enabled_ = false;
        thr_full_ = shifting_ = false;
        context_.scheduler().cancel(shift_event_);
    }
    if (value & CR_RSTSTA) ovre_ = false;
    bool was_listening = rx_listening();
    if ((value & CR_RXEN) && !(value & CR_RXDIS)) rx_enabled_ = true;
    if (value & CR_RXDIS) rx_enabled_ = false;
    if ((value & CR_TXEN) && !(value & CR_TXDIS)) {
        tx_enabled_ = true;
        if (thr_full_ && !shifting_) start_shift();
    }
    if (value & CR_TXDIS) tx_enabled_ = false;
    if (rx_enabled_ && !was_listening && brgr_ != logged_brgr_) {
        logged_brgr_ = brgr_;
        uint32_t cd = brgr_ & brgr_cd_mask;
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

// The shift register sends only while the baud-rate clock runs.
void Usart::start_timer() {
    Scheduler& sched = context_.scheduler();
    if (!shifting_ || !baud_clock() || sched.pending(shift_event_)) return;
    shift_event_ = sched.after(char_cycles(), [this] { shift_done(); });
}

void Usart::shift_done() {
    if (owns_pins(txd_)) transmitted_.push_back(static_cast<char>(shift_));
    shifting_ = false;
    if (thr_full_) start_shift();
}

} // namespace sim
