// Model of one AT91SAM7X256 USART in asynchronous mode: a receiver that samples its RXD pin at
// its own baud rate (start bit, data, stop bit; FRAME, and a one-character holding register
// with overrun), a transmitter that puts its characters on TXD and keeps a copy of them, and
// the PDC channels that move characters between them and memory.
#pragma once

#include "board/regs/usart.h"
#include "sim/core/byte_tail.h"
#include "sim/core/device.h"
#include "sim/core/device_context.h"
#include "sim/core/scheduler.h"
#include "sim/devices/pdc.h"
#include "sim/devices/pio.h"
#include "sim/trace/uart_waveform.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace sim {

// The outside sender on a USART's RXD line, told when the firmware reads US_CSR and finds
// the receiver empty (a sender that paces itself on the firmware's polls uses it).
class RxSource {
  public:
    virtual void rx_polled() = 0;

  protected:
    ~RxSource() = default;
};

// Told of each character taken from US_RHR while RXRDY is set (by the firmware or the receive
// DMA channel), with the number of characters an overrun lost just before it.
class RxReader {
  public:
    // A character left US_RHR, taken by the firmware or by the receive channel.
    virtual void rx_read(uint8_t byte, uint64_t lost_before) = 0;
    // The firmware itself looked for input: it read US_RHR, or the receive channel's pointer
    // or counter (where a firmware that receives by DMA finds what has arrived).
    virtual void rx_looked() {}

  protected:
    ~RxReader() = default;
};

class Usart final : public Device, private PinListener {
  public:
    // port: the PIO whose pins rxd and txd carry the USART's peripheral-A function; the USART
    // has them while that PIO has let them go to peripheral A. It listens to rxd from now on
    // and drives txd while it has the pin.
    Usart(DeviceContext& context, const char* name, Pio& port, uint32_t rxd, uint32_t txd);

    const char* name() const override { return name_; }
    void reset() override;

    // What was sent on TXD: the whole of it up to transmit_kept bytes, then at least the last
    // transmit_kept; the count of every byte; the bytes from a position of that count on (for
    // readers that take them as they go, at least every transmit_kept bytes).
    static constexpr size_t transmit_kept = 64 * 1024;
    std::string_view transmitted() const { return transmitted_.kept(); }
    uint64_t transmitted_count() const { return transmitted_.count(); }
    std::string_view transmitted_since(uint64_t from) const { return transmitted_.since(from); }
    // One character (start, 8 data, stop bits) in master-clock cycles: 160 * CD; 0 when CD is 0.
    Cycles char_cycles() const;

    // Receive side. Whether the receiver looks at RXD: clock on, receiver enabled, CD set, RXD
    // given to the USART.
    bool rx_listening() const;
    // Since reset: characters put into US_RHR, of those the ones that replaced an unread
    // character (overrun), and the ones whose stop bit was sampled low (FRAME).
    uint64_t received() const { return received_; }
    uint64_t overruns() const { return overruns_; }
    uint64_t framing_errors() const { return framing_errors_; }
    // The sender on RXD (nullptr: none); it must outlive the USART or be detached.
    void set_rx_source(RxSource* source) { rx_source_ = source; }
    // Observers of what the firmware reads, told in the order they were added, or before the
    // others when `first` (a record of what the firmware did before this read); the same
    // lifetime rule, or removed first.
    void add_rx_reader(RxReader* reader, bool first = false) {
        rx_readers_.insert(first ? rx_readers_.begin() : rx_readers_.end(), reader);
    }
    void remove_rx_reader(RxReader* reader) {
        rx_readers_.erase(std::remove(rx_readers_.begin(), rx_readers_.end(), reader),
                          rx_readers_.end());
    }

    // The USART's peripheral clock (PMC_PCSR).
    void set_clock(bool on);

  private:
    uint32_t read(uint32_t offset) override;
    void write(uint32_t offset, uint32_t value) override;
    bool owns_pins(uint32_t pins) const;
    bool baud_clock() const;
    Cycles bit_cycles() const;
    void control(uint32_t value);
    void start_shift();
    void start_timer();
    void shift_done();
    void next_tx_edge();
    void stop_tx_line();

    // The receiver: RXD's level changes, the start of a frame at a falling edge, the frame
    // sampled once its stop bit's middle has passed, and the character taken in.
    void pins_changed(uint32_t changed, uint32_t levels) override;
    void rx_listening_changed(bool was_listening);
    void rx_start_frame_at_last_edge();
    void rx_start_frame();
    void rx_abandon_frame();
    void rx_frame_done();
    bool rx_level_at(Cycles t) const;
    void rx_take(uint8_t byte, bool stop_bit_high);
    uint8_t deliver();
    void pdc_receive();
    void pdc_transmit();

    DeviceContext& context_;
    const char* name_;
    Pio& port_;
    uint32_t rxd_, txd_;
    bool clock_ = false;

    // Receiver and transmitter start disabled, with no status (US_CSR) of their own.
    bool rx_enabled_ = false, tx_enabled_ = false;
    bool rxrdy_ = false, ovre_ = false, frame_ = false;
    uint64_t received_ = 0, overruns_ = 0, framing_errors_ = 0;

    // Receiver: RXD's last level change, and while a frame is under way its start, the
    // bit time it is sampled at and every level change since its start bit's falling edge.
    trace::LineEdge rx_last_edge_{0, true};
    bool rx_in_frame_ = false;
    Cycles rx_frame_start_ = 0, rx_bit_ = 0;
    std::vector<trace::LineEdge> rx_edges_;
    Scheduler::EventId rx_event_ = 0;
    uint64_t overrun_lost_ = 0;  // characters lost to overrun since the last report
    uint32_t logged_brgr_ = ~0u; // divisor of the last "receiver enabled" log line

    // Transmitter: holding register and shift register.
    bool thr_full_ = false, shifting_ = false;
    uint8_t thr_ = 0, shift_ = 0;
    Scheduler::EventId shift_event_ = 0;
    ByteTail transmitted_{transmit_kept};
    // TXD's level changes still to come for the character being shifted out.
    std::deque<trace::LineEdge> tx_edges_;
    Scheduler::EventId tx_edge_event_ = 0;

    RxSource* rx_source_ = nullptr;
    std::vector<RxReader*> rx_readers_;

    Pdc pdc_; // the receive and transmit channels
};

} // namespace sim
