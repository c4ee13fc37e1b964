// The peripheral address space of the virtual board: maps address ranges to device models and
// dispatches 32-bit accesses to them. The CPU's MMIO callbacks and the host build of the
// firmware both reach the devices through a BusPort.
#pragma once

#include "device.h"

#include <cstdint>
#include <span>
#include <string>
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
    const Region* find(uint32_t addr) const { return find_in(regions_, addr); }
    // The same among some of the regions (inline: the CPU's peripheral windows search theirs
    // on every access).
    static const Region* find_in(std::span<const Region> regions, uint32_t addr) {
        for (const Region& r : regions)
            if (addr - r.base < r.size) return &r;
        return nullptr;
    }
    const std::vector<Region>& regions() const { return regions_; }
    // "USART0 US_CSR (0xFFFC0014)" for an address some device holds, else the address alone.
    std::string describe(uint32_t addr) const;

  private:
    const Region& region_for(uint32_t addr, const char* access) const;
    std::vector<Region> regions_;
};

} // namespace sim
