// The AT91SAM7X256's memories as the virtual board maps them: 256 KB of flash at 0x100000,
// also seen at address 0 after a reset that boots from flash, 64 KB of SRAM, and the boot
// ROM's page of code (seen at 0 instead when the chip boots from the ROM).
#pragma once

#include <cstdint>

namespace sim::memory_map {

inline constexpr uint32_t flash_base = 0x00100000;
inline constexpr uint32_t flash_size = 256 * 1024;
inline constexpr uint32_t flash_alias_base = 0x00000000;
inline constexpr uint32_t ram_base = 0x00200000;
inline constexpr uint32_t ram_size = 64 * 1024;
inline constexpr uint32_t rom_base = 0x00300000;
inline constexpr uint32_t rom_size = 1024;
// The engine's page size: peripheral windows are mapped in whole pages.
inline constexpr uint32_t page_size = 1024;

constexpr bool in_flash(uint32_t a) {
    return a - flash_base < flash_size || a - flash_alias_base < flash_size;
}
constexpr bool in_ram(uint32_t a) {
    return a - ram_base < ram_size;
}

} // namespace sim::memory_map
