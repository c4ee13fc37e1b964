// Model of the AT91SAM7X256 advanced interrupt controller as far as a firmware without
// interrupts meets it: the vector registers read 0 (no interrupt pending), the set-up
// registers are stored. No interrupt is ever raised.
#pragma once

#include "board/regs/aic.h"
#include "sim/core/device.h"

#include <cstdint>

namespace sim {

class Aic final : public Device {
  public:
    Aic();

    const char* name() const override { return "AIC"; }

    uint32_t imr() const { return reg(AIC_IMR); }

  private:
    void write(uint32_t offset, uint32_t value) override;
};

} // namespace sim
