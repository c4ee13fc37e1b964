// A live serial line on one of the board's USARTs: bytes that reached the host (from a
// receiver, a socket, a pty) go onto the USART's RXD pin as their waveform at the line rate the
// firmware programmed, and what the firmware sent on TXD is handed back for the host's end of
// the line.
#pragma once

#include "sim/core/device_context.h"
#include "sim/core/scheduler.h"
#include "sim/devices/pio.h"
#include "sim/devices/usart.h"
#include "sim/parts/uart_line.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace sim {

class LiveUart {
  public:
    // The line on `rxd` of `port`, the pin the USART receives on.
    LiveUart(DeviceContext& context, Usart& usart, Pio& port, uint32_t rxd);
    LiveUart(const LiveUart&) = delete;
    LiveUart& operator=(const LiveUart&) = delete;

    // Bytes the host has just read: each starts on RXD now or once the one before it is
    // through. A character the receiver does not listen for, or that lands over an unread
    // one, is lost as on the board.
    void arrived(std::span<const uint8_t> bytes);
    // No frame under way on the line.
    bool idle() const { return context_.scheduler().now() >= line_end_; }

    // The rate the firmware has programmed (master clock / (16 x CD)); until it has set a
    // divisor, the rate a serial line starts at.
    unsigned baud() const;
    // What the firmware has sent on TXD since the last call.
    std::string take_transmitted();

    // Characters put on the line, and of those the ones the receiver did not keep (those still
    // on their way count as not kept until they land).
    uint64_t delivered() const { return delivered_; }
    uint64_t lost() const;

  private:
    uint64_t kept() const;

    DeviceContext& context_;
    Usart& usart_;
    Pio& port_;
    uint32_t rxd_;
    std::optional<UartLine> line_; // at the rate of the last bytes sent
    Cycles line_end_ = 0;
    size_t transmitted_taken_ = 0;
    uint64_t delivered_ = 0;
    uint64_t kept_before_;
};

} // namespace sim
