// Host build of the firmware: its register seam (bus_read32/bus_write32) lands on whatever
// BusPort a test attached: the virtual board's devices, or a recording bus.
#pragma once

#include "sim/core/bus.h"

namespace sim {

// Attaches the bus the host firmware talks to; nullptr detaches it.
void set_firmware_bus(BusPort* bus);

// RAII attachment for a test's lifetime.
class FirmwareBusScope {
  public:
    explicit FirmwareBusScope(BusPort& bus) { set_firmware_bus(&bus); }
    ~FirmwareBusScope() { set_firmware_bus(nullptr); }
    FirmwareBusScope(const FirmwareBusScope&) = delete;
    FirmwareBusScope& operator=(const FirmwareBusScope&) = delete;
};

} // namespace sim
