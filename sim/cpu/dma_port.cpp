// The DMA channels' view of the engine's memories.
#include "sim/cpu/dma_port.h"

#include <utility>

namespace sim {

bool DmaPort::write8(uint32_t address, uint8_t value) {
    if (!memory_map::in_ram(address)) return false;
    *engine_.host_pointer(address, 1) = value;
    return true;
}

std::optional<uint8_t> DmaPort::read8(uint32_t address) const {
    const uint8_t* byte = std::as_const(engine_).host_pointer(address, 1);
    if (byte == nullptr) return std::nullopt;
    return *byte;
}

} // namespace sim
