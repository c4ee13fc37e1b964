// What the firmware actually took from a USART's receiver, gathered into lines: each line it
// read, as it read it, reported as an event when its last character is read.
#pragma once

#include "sim/core/device_context.h"
#include "sim/devices/usart.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace sim {

// A line ends with the '\n' the firmware reads; a character lost to overrun just before a read
// one stands in the line as '~', where it was lost. A line that grows to `longest` characters
// without a '\n' is reported at that length and the rest starts a new one.
class ReceivedLines final : private RxReader {
  public:
    static constexpr size_t longest = 1024;

    ReceivedLines(DeviceContext& context, Usart& usart);
    ~ReceivedLines();
    ReceivedLines(const ReceivedLines&) = delete;
    ReceivedLines& operator=(const ReceivedLines&) = delete;

  private:
    void rx_read(uint8_t byte, uint64_t lost_before) override;

    DeviceContext& context_;
    Usart& usart_;
    std::string line_;
    uint64_t lost_ = 0; // in line_
};

} // namespace sim
