// Model of the AT91SAM7X256 advanced interrupt controller as far as a firmware without
// interrupts meets it: the vector registers read 0 (no interrupt pending), the set-up
// registers are stored. No interrupt is ever raised.
#pragma once

#include "board/regs/aic.h"
#include "sim/core/device.h"

#include <array>
#include <cstdint>

namespace sim {

class Aic final : public Device {
  public:
    Aic();

    const char* name() const override { return "AIC"; }
    void reset() override;

    uint32_t imr() const { return imr_; }

  private:
    uint32_t read(uint32_t offset) override;
    void write(uint32_t offset, uint32_t value) override;
    // Source mode and source vector registers of sources 0-31; all state from the register
    // table's reset values.
    std::array<uint32_t, 32> smr_, svr_;
    uint32_t imr_, spu_, dcr_, ffsr_;
};

} // namespace sim
