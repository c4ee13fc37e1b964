// The one seam through which the firmware touches hardware registers.
// On the board a register access is a single volatile 32-bit load or store at the data-sheet
// address; in the host build the same call goes to the virtual board's bus, so the firmware
// above this line is identical in both builds.
#pragma once

#include <stdint.h>

#ifdef GPS_HOST_BUILD

extern "C" uint32_t bus_read32(uint32_t addr);
extern "C" void bus_write32(uint32_t addr, uint32_t value);

static inline uint32_t reg_read(uint32_t addr) {
    return bus_read32(addr);
}
static inline void reg_write(uint32_t addr, uint32_t value) {
    bus_write32(addr, value);
}

#else

static inline uint32_t reg_read(uint32_t addr) {
    return *reinterpret_cast<volatile uint32_t*>(addr);
}
static inline void reg_write(uint32_t addr, uint32_t value) {
    *reinterpret_cast<volatile uint32_t*>(addr) = value;
}

#endif
