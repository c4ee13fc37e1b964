// A flash kept across runs: FILE holds exactly the flash's bytes, as a read of the whole flash
// gives them (so `cmp` against a programmer's read-back works), and FILE.nvm beside it the
// bits the flash keeps besides (GPNVM, lock regions, security) as a few lines of text:
//     gpnvm 0x4
//     locks 0x0000
//     security 0
// Both are written beside their path and renamed over it (sim/files/file_beside.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

struct StoredFlash {
    // GPNVM bit 2: set, the chip boots from the flash; clear, from its boot ROM.
    static constexpr uint32_t boot_from_flash = 1u << 2;
    std::vector<uint8_t> bytes;
    uint32_t gpnvm = 0; // bit n: GPNVMn
    uint32_t locks = 0; // bit n: lock region n
    bool security = false;
};

std::string flash_nvm_path(const std::string& path);

// The flash in FILE, which must hold `size` bytes, with its bits from FILE.nvm (all clear when
// there is none); nullopt when FILE does not exist. std::runtime_error naming the file on a
// wrong size, a line of FILE.nvm it cannot read, or a read that fails.
std::optional<StoredFlash> read_flash_file(const std::string& path, size_t size);
// Writes both files; std::runtime_error naming the file when one cannot be written.
void write_flash_file(const std::string& path, const StoredFlash& flash);

} // namespace sim
