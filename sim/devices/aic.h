// Model of the AT91SAM7X256 advanced interrupt controller as far as a firmware without
// interrupts meets it: the vector registers read 0 (no interrupt pending), the set-up
// registers are stored. No interrupt is ever raised.
#pragma once

#include "sim/core/device.h"

#include <array>
#include <cstdint>

namespace sim {

class Aic final : public Device {
  public:
    // Source mode and source vector registers of sources 0-31, one word each.
    static constexpr uint32_t AIC_SMR0 = 0x000, AIC_SVR0 = 0x080, source_tables_end = 0x100;
    static constexpr uint32_t AIC_IVR = 0x100, AIC_FVR = 0x104, AIC_ISR = 0x108, AIC_IPR = 0x10C,
                              AIC_IMR = 0x110, AIC_CISR = 0x114, AIC_IECR = 0x120, AIC_IDCR = 0x124,
                              AIC_ICCR = 0x128, AIC_ISCR = 0x12C, AIC_EOICR = 0x130,
                              AIC_SPU = 0x134, AIC_DCR = 0x138, AIC_FFER = 0x140, AIC_FFDR = 0x144,
                              AIC_FFSR = 0x148;

    Aic();

    const char* name() const override { return "AIC"; }

    uint32_t imr() const { return imr_; }

  private:
    uint32_t read(uint32_t offset) override;
    void write(uint32_t offset, uint32_t value) override;
    // Reset values: all 0.
    std::array<uint32_t, 32> smr_{}, svr_{};
    uint32_t imr_ = 0, spu_ = 0, dcr_ = 0, ffsr_ = 0;
};

} // namespace sim
