// AIC model for a firmware that never takes an interrupt: no source is ever pending, so the
// vector registers read 0 and the status registers are clear; the source modes, vectors and
// enable masks are stored and read back.
#include "aic.h"

namespace sim {

namespace {
constexpr RegisterName names[] = {
    {Aic::AIC_IVR, "AIC_IVR"},   {Aic::AIC_FVR, "AIC_FVR"},     {Aic::AIC_ISR, "AIC_ISR"},
    {Aic::AIC_IPR, "AIC_IPR"},   {Aic::AIC_IMR, "AIC_IMR"},     {Aic::AIC_CISR, "AIC_CISR"},
    {Aic::AIC_IECR, "AIC_IECR"}, {Aic::AIC_IDCR, "AIC_IDCR"},   {Aic::AIC_ICCR, "AIC_ICCR"},
    {Aic::AIC_ISCR, "AIC_ISCR"}, {Aic::AIC_EOICR, "AIC_EOICR"}, {Aic::AIC_SPU, "AIC_SPU"},
    {Aic::AIC_DCR, "AIC_DCR"},   {Aic::AIC_FFER, "AIC_FFER"},   {Aic::AIC_FFDR, "AIC_FFDR"},
    {Aic::AIC_FFSR, "AIC_FFSR"},
};

} // namespace

const char* Aic::register_name(uint32_t offset) const {
    if (offset < AIC_SVR0) return "AIC_SMR";
    if (offset < source_tables_end) return "AIC_SVR";
    return find_register_name(names, offset);
}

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
    case AIC_IECR:
    case AIC_IDCR:
    case AIC_ICCR:
    case AIC_ISCR:
    case AIC_EOICR:
    case AIC_FFER:
    case AIC_FFDR:
        write_only(offset);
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
    case AIC_IVR:
    case AIC_FVR:
    case AIC_ISR:
    case AIC_IPR:
    case AIC_IMR:
    case AIC_CISR:
    case AIC_FFSR:
        read_only(offset);
    default:
        unmodelled(offset, "write");
    }
}

} // namespace sim
