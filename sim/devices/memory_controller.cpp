// Memory controller model: the flash mode register is stored (its FWS sets the CPU's flash
// wait states) and the flash reports ready. Flash programming commands (MC_FCR), remap
// (MC_RCR) and the abort status registers are not modelled.
#include "memory_controller.h"

namespace sim {

namespace {
constexpr Register register_table[] = {
    {MemoryController::MC_FMR, "MC_FMR", Access::read_write},
    {MemoryController::MC_FSR, "MC_FSR", Access::read_only, 0x00000001},
};
constexpr uint32_t fsr_frdy = 1u << 0; // no flash command in progress, no region locked
} // namespace

MemoryController::MemoryController() : Device(register_table) {}

uint32_t MemoryController::read(uint32_t offset) {
    switch (offset) {
    case MC_FMR:
        return fmr_;
    case MC_FSR:
        return fsr_frdy;
    default:
        unmodelled(offset, "read");
    }
}

void MemoryController::write(uint32_t offset, uint32_t value) {
    switch (offset) {
    case MC_FMR:
        fmr_ = value;
        return;
    default:
        unmodelled(offset, "write");
    }
}

} // namespace sim
