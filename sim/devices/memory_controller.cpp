// Memory controller model: the flash mode register is stored (its FWS sets the CPU's flash
// wait states) and the flash reports ready. Flash programming commands (MC_FCR), remap
// (MC_RCR) and the abort status registers are not modelled.
#include "memory_controller.h"

namespace sim {

namespace {
constexpr RegisterName names[] = {{MemoryController::MC_FMR, "MC_FMR"},
                                  {MemoryController::MC_FSR, "MC_FSR"}};
constexpr uint32_t fsr_frdy = 1u << 0; // no flash command in progress, no region locked
} // namespace

const char* MemoryController::register_name(uint32_t offset) const {
    return find_register_name(names, offset);
}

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
    case MC_FSR:
        read_only(offset);
    default:
        unmodelled(offset, "write");
    }
}

} // namespace sim
