// A register bus that records every access of the firmware in order, for checks of exact
// port-write sequences; it can pass the accesses on to the virtual board behind it.
#pragma once

#include "sim/core/bus.h"

#include <cstdint>
#include <ostream>
#include <vector>

namespace lcd_test {

struct Access {
    enum class Kind { write, read } kind;
    uint32_t addr;
    uint32_t value; // written, or returned by the read
    bool operator==(const Access&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Access& access);

Access write_of(uint32_t addr, uint32_t value);
Access read_of(uint32_t addr, uint32_t value);

class RecordingBus : public sim::BusPort {
  public:
    // Without a bus behind it every read returns read_value.
    explicit RecordingBus(sim::BusPort* behind = nullptr) : behind_(behind) {}

    uint32_t read32(uint32_t addr) override;
    void write32(uint32_t addr, uint32_t value) override;

    const std::vector<Access>& accesses() const { return accesses_; }
    void clear() { accesses_.clear(); }
    uint32_t read_value = 0;

  private:
    sim::BusPort* behind_;
    std::vector<Access> accesses_;
};

} // namespace lcd_test
