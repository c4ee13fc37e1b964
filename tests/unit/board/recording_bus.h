// A bus for the board module's host tests: records every register access in order and answers
// reads from values a test scripted per address; a read with nothing scripted is an error, so
// a wait that would never end stops the test.
#pragma once

#include "sim/core/bus.h"

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <map>
#include <ostream>
#include <string_view>
#include <vector>

struct Access {
    enum class Kind { read, write };
    Kind kind;
    uint32_t addr;
    uint32_t value;
    bool operator==(const Access&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Access& access);

constexpr Access read_of(uint32_t addr, uint32_t value) {
    return {Access::Kind::read, addr, value};
}
constexpr Access write_of(uint32_t addr, uint32_t value) {
    return {Access::Kind::write, addr, value};
}

class RecordingBus : public sim::BusPort {
  public:
    // The next reads of addr return these values, in order, after any scripted before.
    void script(uint32_t addr, std::initializer_list<uint32_t> values);
    // Bytes arriving at the USART at base: each one a US_CSR read with RXRDY set, then its
    // US_RHR read.
    void receive(uint32_t base, std::string_view bytes);

    uint32_t read32(uint32_t addr) override;
    void write32(uint32_t addr, uint32_t value) override;

    const std::vector<Access>& log() const { return log_; }
    std::vector<uint32_t> values_written_to(uint32_t addr) const;
    void clear_log() { log_.clear(); }

  private:
    std::map<uint32_t, std::deque<uint32_t>> scripted_;
    std::vector<Access> log_;
};
