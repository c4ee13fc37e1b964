// The peripheral address space of the virtual board: maps address ranges to device models and
// dispatches 32-bit accesses to them. The CPU's MMIO callbacks and the host build of the
// firmware both reach the devices through a BusPort.
#pragma once

#include "device.h"

#include <cstdint>
#include <vector>

namespace sim {

class BusPort {
  public:
    virtual ~BusPort() = default;
    virtual uint32_t read32(uint32_t addr) = 0;
    virtual void write32(uint32_t addr, uint32_t value) = 0;
};

class Bus : public BusPort {
  public:
    struct Region {
        uint32_t base;
        uint32_t size;
        Device* device;
    };

    // The device must outlive the bus; regions must not overlap.
    void attach(uint32_t base, uint32_t size, Device& device);

    uint32_t read32(uint32_t addr) override;
    void write32(uint32_t addr, uint32_t value) override;

    // The region holding addr, or nullptr.
    const Region* find(uint32_t addr) const;
    const std::vector<Region>& regions() const { return regions_; }

  private:
    const Region& region_for(uint32_t addr, const char* access) const;
    std::vector<Region> regions_;
};

} // namespace sim
