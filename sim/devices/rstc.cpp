// Reset controller model. Covers the key-protected mode and control registers and the status
// after a power-up reset. A reset through RSTC_CR is asked of whoever runs the processor,
// which carries it out before the next block: PROCRST the processor, PERRST the peripherals,
// EXTRST (the NRST line, which resets the chip) both.
#include "rstc.h"

#include <string>

namespace sim {

namespace {
constexpr uint32_t register_base = RSTC_BASE;
constexpr Register register_table[] = {RSTC_REGISTERS(SIM_REGISTER)};
constexpr uint32_t cr_resets = RSTC_CR_PROCRST | RSTC_CR_PERRST | RSTC_CR_EXTRST;
constexpr uint32_t mr_bits = RSTC_MR_URSTEN | RSTC_MR_URSTIEN | RSTC_MR_ERSTL_MASK;
} // namespace

Rstc::Rstc(DeviceContext& context) : Device(register_table, register_base), context_(context) {}

// RSTC_SR keeps its reset value: NRST high, RSTTYP 0 (a power-up reset). Both writable
// registers take a write only with the key.
void Rstc::write(uint32_t offset, uint32_t value) {
    if ((value & RSTC_KEY_MASK) != RSTC_KEY) {
        context_.log(name(), EventWhat::written_without_key, 0, register_name(offset));
        return;
    }
    if (register_base + offset == RSTC_MR)
        reg(RSTC_MR) = value & mr_bits;
    else if (value & cr_resets)
        context_.request_reset(
            ((value & (RSTC_CR_PROCRST | RSTC_CR_EXTRST)) ? DeviceContext::reset_processor : 0) |
            ((value & (RSTC_CR_PERRST | RSTC_CR_EXTRST)) ? DeviceContext::reset_peripherals : 0));
}

} // namespace sim
