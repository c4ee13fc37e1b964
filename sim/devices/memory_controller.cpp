// Memory controller model: the flash mode register is stored (its FWS sets the CPU's flash
// wait states) and the flash reports ready. Flash programming commands (MC_FCR), remap
// (MC_RCR) and the abort status registers are not modelled.
#include "memory_controller.h"

namespace sim {

namespace {
constexpr uint32_t register_base = MC_BASE;
constexpr Register register_table[] = {MC_REGISTERS(SIM_REGISTER)};
} // namespace

MemoryController::MemoryController()
    : Device(register_table), fmr_(reset_value(MC_FMR - register_base)) {}

void MemoryController::reset() {
    fmr_ = reset_value(MC_FMR - register_base);
}

uint32_t MemoryController::read(uint32_t offset) {
    switch (register_base + offset) {
    case MC_FMR:
        return fmr_;
    case MC_FSR: // no flash command in progress, no region locked
        return MC_FSR_FRDY;
    default:
        unmodelled(offset, "read");
    }
}

void MemoryController::write(uint32_t offset, uint32_t value) {
    switch (register_base + offset) {
    case MC_FMR:
        fmr_ = value;
        return;
    default:
        unmodelled(offset, "write");
    }
}

} // namespace sim
