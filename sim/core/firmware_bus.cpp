// The host side of the firmware's register seam.
#include "sim/core/firmware_bus.h"

#include <cstdint>

namespace {
// Routes the firmware's C register calls to one process-wide bus, borrowed through this pointer,
// so the bus must outlive its attachment.
sim::BusPort* attached = nullptr;

// Checked on every access: without a bus the SimError names the address.
sim::BusPort& bus(uint32_t addr) {
    if (attached == nullptr)
        throw sim::SimError("firmware accessed " + sim::hex32(addr) + " with no bus attached");
    return *attached;
}
} // namespace

namespace sim {
void set_firmware_bus(BusPort* bus) {
    attached = bus;
}
} // namespace sim

extern "C" uint32_t bus_read32(uint32_t addr) {
    return bus(addr).read32(addr);
}
extern "C" void bus_write32(uint32_t addr, uint32_t value) {
    bus(addr).write32(addr, value);
}
