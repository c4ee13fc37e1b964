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
    : Device(register_table), fmr_(reset_value(MC_FMR - register_base)), flash_(context) {}

void MemoryController::reset() {
    fmr_ = reset_value(MC_FMR - register_base);
    flash_.reset();
}

uint32_t MemoryController::read(uint32_t offset) {
    switch (register_base + offset) {
    case MC_FMR:
        return fmr_;
    case MC_FSR:
        return flash_.read_status();
    default:
        unmodelled(offset, "read");
    }
}

void MemoryController::write(uint32_t offset, uint32_t value) {
    switch (register_base + offset) {
    case MC_FMR:
        fmr_ = value;
        return;
    case MC_FCR:
        flash_.command(value, fmr_);
        return;
    default:
        unmodelled(offset, "write");
    }
}

} // namespace sim
