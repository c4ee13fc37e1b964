// Model of the embedded flash controller behind MC_FCR and MC_FSR: 1,024 pages of 256 bytes
// in 16 lock regions, one page latch filled by word stores anywhere in the flash window, the
// key-protected commands (write page, with or without lock; lock and unlock a region; erase
// all; set and clear a GPNVM bit; set the security bit), FRDY low for each command's
// programming time counted in FMCN's microseconds of the master clock, and the errors LOCKE
// (a write or erase that meets a locked region) and PROGE (a wrong key or command), both
// cleared by a read of the status. Not modelled: the FRDY interrupt, and what the security bit
// forbids (reads of the flash from the debug port and the boot ROM).
#pragma once

#include "sim/core/device_context.h"
#include "sim/core/scheduler.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace sim {

// What the flash keeps without power besides its bytes.
struct FlashNvm {
    uint16_t locks = 0; // bit n: lock region n
    uint8_t gpnvm = 0;  // bits 2:0: GPNVM0-2
    bool security = false;
    bool operator==(const FlashNvm&) const = default;
};

class FlashController {
  public:
    static constexpr uint32_t page_size = 256;
    static constexpr uint32_t pages = 1024;
    static constexpr uint32_t size = page_size * pages;
    static constexpr uint32_t lock_regions = 16;
    static constexpr uint32_t pages_per_region = pages / lock_regions;
    static constexpr uint32_t gpnvm_bits = 3;
    static constexpr uint8_t gpnvm_boot_from_flash = 1u << 2; // clear: the chip boots its ROM
    static constexpr uint8_t erased_byte = 0xFF;
    // Programming times: a page with its automatic erase, a page without, the whole flash,
    // a lock, GPNVM or security bit.
    static constexpr uint32_t write_page_us = 4000, program_page_us = 2000, erase_all_us = 10000,
                              nvm_bit_us = 2000;

    explicit FlashController(DeviceContext& context);

    // The bytes of the flash as a read gives them (a write's new bytes once it is through).
    std::span<uint8_t, size> bytes() { return std::span<uint8_t, size>(bytes_); }
    std::span<const uint8_t, size> bytes() const { return std::span<const uint8_t, size>(bytes_); }
    const FlashNvm& nvm() const { return nvm_; }
    // The flash as a file left it (bytes, non-volatile bits): before the first command.
    void load(std::span<const uint8_t, size> bytes, const FlashNvm& nvm);
    void set_nvm(const FlashNvm& nvm) { nvm_ = nvm; }

    // A store of `width` bits at `offset` in the flash window: into the page latch, whose
    // words repeat over the whole window. Only whole words reach the latch, as on the chip.
    void latch_write(uint32_t offset, uint32_t value, unsigned width);
    // A write of MC_FCR; fmr: MC_FMR as it stands (NEBP, FMCN).
    void command(uint32_t fcr, uint32_t fmr);
    // MC_FSR as read: FRDY, the errors (cleared by this read), the non-volatile bits.
    uint32_t read_status();
    bool ready() const { return !busy_; }

    // The controller's reset: a command under way completes at once (its bits are written
    // by then on the chip's power-fail-safe cells), the errors and the latch clear.
    void reset_state();

  private:
    // A command's result, written when its programming time is through.
    struct Pending {
        std::optional<uint32_t> page; // a page written with `bytes`
        std::array<uint8_t, page_size> bytes{};
        bool erase_all = false;
        std::optional<FlashNvm> nvm;
    };
    void start(uint32_t microseconds, uint32_t fmr);
    void write_page(uint32_t page, bool erase, bool lock);
    // A command on the non-volatile bits: `next` once its programming time is through.
    void program_nvm(const FlashNvm& next, uint32_t fmr);
    // Sets the error bit and says why in the log.
    void refuse(bool& error, const char* why, uint32_t fcr);
    void finish();

    DeviceContext& context_;
    std::vector<uint8_t> bytes_ = std::vector<uint8_t>(size, erased_byte);
    std::array<uint32_t, page_size / 4> latch_{};
    FlashNvm nvm_;
    bool locke_ = false, proge_ = false;
    Pending pending_;
    bool busy_ = false;
    Scheduler::EventId done_ = 0;
};

} // namespace sim
