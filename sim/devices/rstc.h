// Model of the AT91SAM7X256 reset controller (RSTC): the mode register behind its write key,
// the status of the last reset (power-up) and the NRST pin; a software reset request halts
// the virtual board.
#pragma once

#include "board/regs/rstc.h"
#include "sim/core/device.h"
#include "sim/core/device_context.h"

#include <cstdint>

namespace sim {

class Rstc final : public Device {
  public:
    explicit Rstc(DeviceContext& context);

    const char* name() const override { return "RSTC"; }

    uint32_t mr() const { return reg(RSTC_MR); } // stored without the key

  private:
    void write(uint32_t offset, uint32_t value) override;
    DeviceContext& context_;
};

} // namespace sim
