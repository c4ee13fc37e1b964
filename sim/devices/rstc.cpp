// Reset controller model. Covers the key-protected mode and control registers and the status
// after a power-up reset. A reset request (processor, peripheral or external reset) cannot be
// carried out on a running emulation, so it halts the board with that reason.
#include "rstc.h"

#include <string>

namespace sim {

namespace {
constexpr Register register_table[] = {
    {Rstc::RSTC_CR, "RSTC_CR", Access::write_only},
    {Rstc::RSTC_SR, "RSTC_SR", Access::read_only, 0x00010000},
    {Rstc::RSTC_MR, "RSTC_MR", Access::read_write},
};
constexpr uint32_t cr_resets = (1u << 0) | (1u << 2) | (1u << 3); // PROCRST, PERRST, EXTRST
constexpr uint32_t mr_bits = 0x00000F11;                          // URSTEN, URSTIEN, ERSTL
constexpr uint32_t sr_nrstl = 1u << 16; // NRST pin high; RSTTYP 0: power-up reset
} // namespace

Rstc::Rstc(DeviceContext& context) : Device(register_table), context_(context) {}

uint32_t Rstc::read(uint32_t offset) {
    switch (offset) {
    case RSTC_SR:
        return sr_nrstl;
    case RSTC_MR:
        return mr_;
    default:
        unmodelled(offset, "read");
    }
}

void Rstc::write(uint32_t offset, uint32_t value) {
    switch (offset) {
    case RSTC_CR:
    case RSTC_MR:
        if ((value & key_mask) != key) {
            context_.log(name(), EventWhat::written_without_key, 0, register_name(offset));
            return;
        }
        if (offset == RSTC_MR)
            mr_ = value & mr_bits;
        else if (value & cr_resets)
            context_.halt("reset requested through RSTC_CR");
        return;
    default:
        unmodelled(offset, "write");
    }
}

} // namespace sim
