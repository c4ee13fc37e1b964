// Memory controller model: the flash mode register is stored (its FWS sets the CPU's flash
// wait states) and the flash reports ready. Flash programming commands (MC_FCR), remap
// (MC_RCR) and the abort status registers are not modelled.
#include "memory_controller.h"

namespace sim {

namespace {
constexpr uint32_t register_base = MC_BASE;
constexpr Register register_table[] = {MC_REGISTERS(SIM_REGISTER)};
} // namespace

MemoryController::MemoryController() : Device(register_table, register_base) {}

} // namespace sim
