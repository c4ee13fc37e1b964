// A register bus for the firmware modules' host tests: records every access in order, for checks
// of exact register sequences, and answers reads from the bus behind it, from values a test
// scripted per address, or from one fixed value. A read with none of these is an error, so a
// wait that would never end stops the test.
#pragma once

#include "sim/core/bus.h"

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <map>
#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

struct Access {
    enum class Kind { read, write };
    Kind kind;
    uint32_t addr;
    uint32_t value; // written, or returned by the read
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
    // With a bus behind it, every access is passed on and reads return its answers.
    explicit RecordingBus(sim::BusPort* behind = nullptr) : behind_(behind) {}

    // The next reads of addr return these values, in order, after any scripted before.
    void script(uint32_t addr, std::initializer_list<uint32_t> values);
    // Bytes arriving at the USART at base: each one a US_CSR read with RXRDY set, then its
    // US_RHR read.
    void receive(uint32_t base, std::string_view bytes);
    // Without a bus behind, what a read of an address with nothing scripted returns.
    std::optional<uint32_t> read_value;

    uint32_t read32(uint32_t addr) override;
    void write32(uint32_t addr, uint32_t value) override;

    const std::vector<Access>& log() const { return log_; }
    std::vector<uint32_t> values_written_to(uint32_t addr) const;
    void clear_log() { log_.clear(); }

  private:
    uint32_t answer(uint32_t addr);

    sim::BusPort* behind_;
    std::map<uint32_t, std::deque<uint32_t>> scripted_;
    std::vector<Access> log_;
};
