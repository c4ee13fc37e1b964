// The virtual board as the bus of the firmware's host build: host unit tests attach it with
// FirmwareBusScope and call firmware functions, which then drive the device models. With no
// CPU to count time, time moves only when the firmware busy-waits: a poll that keeps reading
// the same value skips ahead to the next device event, and a poll that nothing can ever end is
// an error.
#pragma once

#include "sim/board/board.h"
#include "sim/core/bus.h"

#include <cstdint>

namespace sim {

class HostBoard : public BusPort {
  public:
    enum class Start {
        reset,   // every device as after reset: slow clock, watchdog running
        started, // as the firmware's start-up leaves it: 47923200 Hz, one flash wait state,
                 // watchdog off (module tests run without the start-up code)
    };
    explicit HostBoard(Start start = Start::started);

    Board& models() { return board_; }

    uint32_t read32(uint32_t addr) override;
    void write32(uint32_t addr, uint32_t value) override;

    // Reads of one address returning one value, with no write between, that make a poll.
    static constexpr unsigned poll_reads = 3;
    // Skips of one poll after which it is taken to wait for ever although events still come.
    static constexpr unsigned max_skips = 1u << 20;

  private:
    void skip_ahead(uint32_t addr, uint32_t value);

    Board board_;
    uint32_t last_addr_ = 0, last_value_ = 0;
    unsigned repeats_ = 0;
    unsigned skips_ = 0;
};

} // namespace sim
