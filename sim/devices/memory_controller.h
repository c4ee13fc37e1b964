// Model of the AT91SAM7X256 memory controller's flash interface: the flash mode register
// (wait states and the microsecond cycle count) and the flash status. Flash commands, remap
// and abort status are not modelled.
#pragma once

#include "sim/core/device.h"

#include <cstdint>

namespace sim {

class MemoryController final : public Device {
  public:
    static constexpr uint32_t MC_FMR = 0x60, MC_FSR = 0x68;
    static constexpr uint32_t FMR_FWS_SHIFT = 8, FMR_FWS_MASK = 0x3u << 8;

    MemoryController();

    const char* name() const override { return "MC"; }

    // FWS: extra wait states of a flash read (0 after reset).
    unsigned flash_wait_states() const { return (fmr_ & FMR_FWS_MASK) >> FMR_FWS_SHIFT; }

  private:
    uint32_t read(uint32_t offset) override;
    void write(uint32_t offset, uint32_t value) override;
    uint32_t fmr_ = 0; // reset value
};

} // namespace sim
