// Model of the AT91SAM7X256 memory controller's flash interface: the flash mode register
// (wait states and the microsecond cycle count) and the flash status. Flash commands, remap
// and abort status are not modelled.
#pragma once

#include "board/regs/mc.h"
#include "sim/core/device.h"

#include <cstdint>

namespace sim {

class MemoryController final : public Device {
  public:
    MemoryController();

    const char* name() const override { return "MC"; }

    // FWS: extra wait states of a flash read (0 after reset).
    unsigned flash_wait_states() const {
        return (reg(MC_FMR) & MC_FMR_FWS_MASK) >> MC_FMR_FWS_SHIFT;
    }
};

} // namespace sim
