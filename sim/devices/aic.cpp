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

Aic::Aic()
    : Device(register_table), imr_(reset_value(AIC_IMR - register_base)),
      spu_(reset_value(AIC_SPU - register_base)), dcr_(reset_value(AIC_DCR - register_base)),
      ffsr_(reset_value(AIC_FFSR - register_base)) {
    smr_.fill(reset_value(AIC_SMR0 - register_base));
    svr_.fill(reset_value(AIC_SVR0 - register_base));
}

void Aic::reset() {
    imr_ = reset_value(AIC_IMR - register_base);
    spu_ = reset_value(AIC_SPU - register_base);
    dcr_ = reset_value(AIC_DCR - register_base);
    ffsr_ = reset_value(AIC_FFSR - register_base);
    smr_.fill(reset_value(AIC_SMR0 - register_base));
    svr_.fill(reset_value(AIC_SVR0 - register_base));
}

uint32_t Aic::read(uint32_t offset) {
    const uint32_t address = register_base + offset;
    if (address < AIC_SVR0) return smr_[(address - AIC_SMR0) / 4];
    if (address < AIC_IVR) return svr_[(address - AIC_SVR0) / 4];
    switch (address) {
    // No interrupt is ever pending: no handler address, no source, nothing asserted.
    case AIC_IVR:
    case AIC_FVR:
    case AIC_ISR:
    case AIC_IPR:
    case AIC_CISR:
        return 0;
    case AIC_IMR:
        return imr_;
    case AIC_SPU:
        return spu_;
    case AIC_DCR:
        return dcr_;
    case AIC_FFSR:
        return ffsr_;
    default:
        unmodelled(offset, "read");
    }
}

void Aic::write(uint32_t offset, uint32_t value) {
    const uint32_t address = register_base + offset;
    if (address < AIC_SVR0) {
        smr_[(address - AIC_SMR0) / 4] = value;
        return;
    }
    if (address < AIC_IVR) {
        svr_[(address - AIC_SVR0) / 4] = value;
        return;
    }
    switch (address) {
    case AIC_IECR:
        imr_ |= value;
        return;
    case AIC_IDCR:
        imr_ &= ~value;
        return;
    case AIC_ICCR:
    case AIC_ISCR:
    case AIC_EOICR:
        return; // edge and end-of-interrupt commands: nothing is pending
    case AIC_SPU:
        spu_ = value;
        return;
    case AIC_DCR:
        dcr_ = value;
        return;
    case AIC_FFER:
        ffsr_ |= value;
        return;
    case AIC_FFDR:
        ffsr_ &= ~value;
        return;
    default:
        unmodelled(offset, "write");
    }
}

} // namespace sim
