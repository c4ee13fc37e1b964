// Address decoding of the virtual board's peripheral space.
#include "bus.h"

#include <cstdio>

namespace sim {

std::string hex32(uint32_t value) {
    char text[11];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

Device::Device(std::span<const Register> registers, uint32_t register_base)
    : registers_(registers), stored_(registers, register_base) {
    for (const Register& r : registers) {
        const uint32_t last = r.offset / 4 + r.count;
        if (access_.size() < last) access_.resize(last, 0);
        for (uint32_t w = r.offset / 4; w < last; ++w)
            access_[w] = static_cast<uint8_t>(r.access);
    }
}

const Register* Device::find_register(uint32_t offset) const {
    for (const Register& r : registers_)
        if (offset - r.offset < 4 * r.count) return &r;
    return nullptr;
}

const char* Device::register_name(uint32_t offset) const {
    const Register* r = find_register(offset);
    return r ? r->name : nullptr;
}

std::string Device::describe(uint32_t offset) const {
    const char* reg = register_name(offset);
    std::string text = std::string(name()) + " ";
    if (reg != nullptr) {
        text += reg;
    } else {
        char off[16];
        std::snprintf(off, sizeof off, "offset 0x%02X", offset);
        text += off;
    }
    return text + " (" + hex32(base_ + offset) + ")";
}

void Device::unmodelled(uint32_t offset, const char* access) const {
    throw SimError(std::string(access) + " of unmodelled register " + describe(offset));
}

void Device::refuse(uint32_t offset, const char* access) const {
    const Register* r = find_register(offset);
    if (r == nullptr) unmodelled(offset, access);
    if (r->access == Access::write_only)
        throw SimError("read of write-only register " + describe(offset));
    throw SimError("write of read-only register " + describe(offset));
}

void Bus::attach(uint32_t base, uint32_t size, Device& device) {
    for (const Region& r : regions_) {
        if (base < r.base + r.size && r.base < base + size)
            throw SimError(std::string(device.name()) + " overlaps " + r.device->name());
    }
    device.base_ = base;
    regions_.push_back({base, size, &device});
}

std::string Bus::describe(uint32_t addr) const {
    const Region* r = find(addr);
    return r ? r->device->describe(addr - r->base) : hex32(addr);
}

const Bus::Region& Bus::region_for(uint32_t addr, const char* access) const {
    const Region* r = find(addr);
    if (r == nullptr) throw SimError(std::string(access) + " of unmapped address " + hex32(addr));
    return *r;
}

uint32_t Bus::read32(uint32_t addr) {
    const Region& r = region_for(addr, "read");
    return r.device->read32(addr - r.base);
}

void Bus::write32(uint32_t addr, uint32_t value) {
    const Region& r = region_for(addr, "write");
    r.device->write32(addr - r.base, value);
}

} // namespace sim
