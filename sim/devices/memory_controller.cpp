// Memory controller model: the flash mode register is stored (its FWS sets the CPU's flash
// wait states, its NEBP and FMCN steer the flash commands); commands and status go to the
// flash controller. Remap (MC_RCR) and the abort status registers are not modelled.
#include "memory_controller.h"

namespace sim {

namespace {
constexpr uint32_t register_base = MC_BASE;
constexpr Register register_table[] = {MC_REGISTERS(SIM_REGISTER)};
} // namespace

MemoryController::MemoryController(DeviceContext& context)
    : Device(register_table, register_base), flash_(context) {
    update_wait_states();
}

void MemoryController::reset() {
    reset_registers();
    update_wait_states();
    flash_.reset_state();
}

uint32_t MemoryController::read(uint32_t offset) {
    if (register_base + offset == MC_FSR) return flash_.read_status();
    return Device::read(offset);
}

void MemoryController::write(uint32_t offset, uint32_t value) {
    if (register_base + offset == MC_FCR) return flash_.command(value, reg(MC_FMR));
    Device::write(offset, value);
    if (register_base + offset == MC_FMR) update_wait_states();
}

} // namespace sim
