// AIC model for a firmware that never takes an interrupt: no source is ever pending, so the
// vector registers read 0 and the status registers are clear; the source modes, vectors and
// enable masks are stored and read back.
#include "aic.h"

namespace sim {

namespace {
constexpr Register register_table[] = {
    {Aic::AIC_SMR0, "AIC_SMR", Access::read_write, 0, 32},
    {Aic::AIC_SVR0, "AIC_SVR", Access::read_write, 0, 32},
    {Aic::AIC_IVR, "AIC_IVR", Access::read_only},
    {Aic::AIC_FVR, "AIC_FVR", Access::read_only},
    {Aic::AIC_ISR, "AIC_ISR", Access::read_only},
    {Aic::AIC_IPR, "AIC_IPR", Access::read_only},
    {Aic::AIC_IMR, "AIC_IMR", Access::read_only},
    {Aic::AIC_CISR, "AIC_CISR", Access::read_only},
    {Aic::AIC_IECR, "AIC_IECR", Access::write_only},
    {Aic::AIC_IDCR, "AIC_IDCR", Access::write_only},
    {Aic::AIC_ICCR, "AIC_ICCR", Access::write_only},
    {Aic::AIC_ISCR, "AIC_ISCR", Access::write_only},
    {Aic::AIC_EOICR, "AIC_EOICR", Access::write_only},
    {Aic::AIC_SPU, "AIC_SPU", Access::read_write},
    {Aic::AIC_DCR, "AIC_DCR", Access::read_write},
    {Aic::AIC_FFER, "AIC_FFER", Access::write_only},
    {Aic::AIC_FFDR, "AIC_FFDR", Access::write_only},
    {Aic::AIC_FFSR, "AIC_FFSR", Access::read_only},
};

} // namespace

Aic::Aic() : Device(register_table) {}

uint32_t Aic::read(uint32_t offset) {
    if (offset < AIC_SVR0) return smr_[offset / 4];
    if (offset < source_tables_end) return svr_[(offset - AIC_SVR0) / 4];
    switch (offset) {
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
    if (offset < AIC_SVR0) {
        smr_[offset / 4] = value;
        return;
    }
    if (offset < source_tables_end) {
        svr_[(offset - AIC_SVR0) / 4] = value;
        return;
    }
    switch (offset) {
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
