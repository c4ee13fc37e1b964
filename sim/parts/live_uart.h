// A live serial line on one of the board's USARTs: bytes that reached the host (from a
// receiver, a socket, a pty, the page) wait in a short queue and go onto the USART's RXD pin
// one frame after the other at the line rate the firmware programmed, and what the firmware
// sent on TXD is handed back for the host's end of the line.
#pragma once

#include "sim/core/device_context.h"
#include "sim/core/scheduler.h"
#include "sim/devices/pio.h"
#include "sim/devices/usart.h"
#include "sim/parts/uart_line.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>

namespace sim {

class LiveUart {
  public:
    // What a line holds beyond the frame under way unless told otherwise: this much line time
    // at the programmed rate. A source read no faster than the queue drains meets the line's
    // pace, as a sender does on a real cable.
    static constexpr double backlog_seconds = 2.0;

    // The line on `rxd` of `port`, the pin the USART receives on, with the given faults.
    // capacity: the bytes the queue holds; 0: backlog_seconds of line time.
    LiveUart(DeviceContext& context, Usart& usart, Pio& port, uint32_t rxd, size_t capacity = 0,
             LineFaults faults = {});
    ~LiveUart();
    LiveUart(const LiveUart&) = delete;
    LiveUart& operator=(const LiveUart&) = delete;

    // Bytes the queue takes now.
    size_t room() const;
    // Bytes the host has just read: the first room() of them are queued, each to start on RXD
    // once the frame before it is through; returns how many were taken. Each frame is laid
    // out in the master clock's cycles as it starts, so a clock switch while bytes wait does
    // not squeeze them. A character the receiver does not listen for, or that lands over an
    // unread one, is lost as on the board.
    size_t arrived(std::span<const uint8_t> bytes);
    // Nothing queued and no frame under way on the line.
    bool idle() const { return queue_.empty() && !in_flight_; }

    // The rate the firmware has programmed (master clock / (16 x CD)); until it has set a
    // divisor, the rate a serial line starts at.
    unsigned baud() const;
    // What the firmware has sent on TXD since the last call.
    std::string take_transmitted();

    // Characters whose frames are through, and of those the ones the receiver did not keep
    // (lost by the board: it did not listen, an overrun, a framing error).
    uint64_t sent() const { return sent_; }
    uint64_t lost() const;
    // Bytes taken but not (or not yet wholly) on the line: never sent if the run ends now.
    uint64_t queued() const { return queue_.size() + (in_flight_ ? 1 : 0); }

  private:
    uint64_t kept() const;
    void send_next();
    void frame_done();

    DeviceContext& context_;
    Usart& usart_;
    Pio& port_;
    uint32_t rxd_;
    size_t capacity_;
    LineFaults faults_;
    std::optional<UartLine> line_; // at the rate of the last frame sent
    std::deque<uint8_t> queue_;
    bool in_flight_ = false;
    Scheduler::EventId frame_end_ = 0;
    uint64_t transmitted_taken_ = 0;
    uint64_t sent_ = 0;
    uint64_t kept_before_;
};

} // namespace sim
