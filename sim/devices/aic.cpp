// AIC model for a firmware that never takes an interrupt: no source is ever pending, so the
// vector registers read 0 and the status registers are clear; the source modes, vectors and
// enable masks are stored and read back.
#include "aic.h"

namespace sim {

namespace {
constexpr uint32_t register_base = AIC_BASE;
constexpr Register register_table[] = {AIC_REGISTER_BANKS(SIM_REGISTER_BANK)
                                           AIC_REGISTERS(SIM_REGISTER)};

} // namespace

Aic::Aic() : Device(register_table, register_base) {}

// The source modes and vectors, the spurious vector and the debug control are stored; no
// interrupt is ever pending, so the vector and status registers keep their reset value 0.
void Aic::write(uint32_t offset, uint32_t value) {
    switch (register_base + offset) {
    case AIC_IECR:
        reg(AIC_IMR) |= value;
        return;
    case AIC_IDCR:
        reg(AIC_IMR) &= ~value;
        return;
    case AIC_FFER:
        reg(AIC_FFSR) |= value;
        return;
    case AIC_FFDR:
        reg(AIC_FFSR) &= ~value;
        return;
    default: // the edge and end-of-interrupt commands too: nothing is pending
        Device::write(offset, value);
    }
}

} // namespace sim
