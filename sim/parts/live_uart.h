// A live serial line on one of the board's USARTs: bytes that reached the host (from a
// receiver, a socket, a pty) go onto RXD at the line rate the firmware programmed, and what
// the firmware sent on TXD is handed back for the host's end of the line.
#pragma once

#include "sim/core/device_context.h"
#include "sim/core/scheduler.h"
#include "sim/devices/usart.h"
#include "sim/live/rx_timeline.h"

#include <cstdint>
#include <span>
#include <string>

namespace sim {

class LiveUart {
  public:
    LiveUart(DeviceContext& context, Usart& usart);
    ~LiveUart();
    LiveUart(const LiveUart&) = delete;
    LiveUart& operator=(const LiveUart&) = delete;

    // Bytes the host has just read: each starts on RXD now or once the one before it is
    // through, and lands in the receiver one character later. A character completing while
    // the receiver does not listen, or over an unread one, is lost as on the board.
    void arrived(std::span<const uint8_t> bytes);
    // Bytes still on their way to the receiver.
    bool idle() const { return !timeline_.next_due(); }

    // The rate the firmware has programmed (master clock / (16 x CD)); until it has set a
    // divisor, the rate a serial line starts at.
    unsigned baud() const;
    // What the firmware has sent on TXD since the last call.
    std::string take_transmitted();

    uint64_t delivered() const { return delivered_; }
    uint64_t lost() const { return lost_; }

  private:
    void schedule_next();
    void deliver_due();

    DeviceContext& context_;
    Usart& usart_;
    RxTimeline timeline_;
    Scheduler::EventId event_ = 0;
    size_t transmitted_taken_ = 0;
    uint64_t delivered_ = 0, lost_ = 0;
};

} // namespace sim
