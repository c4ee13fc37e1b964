// The CPU's engine: the Unicorn handle set up as an ARM7TDMI, the flash and RAM it runs from
// (host buffers, loaded from the ELF) and the calls the other parts make of it. What the engine
// does that a user must know (the version's quirks) is in sim/README.md, "The engine".
#pragma once

#include "sim/cpu/cpu.h"
#include "sim/cpu/memory_map.h"

#include <unicorn/unicorn.h>

#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace sim {

namespace engine_detail {

struct EngineCloser {
    void operator()(uc_engine* uc) const { uc_close(uc); }
};

} // namespace engine_detail

inline void check(uc_err err, const char* what) {
    if (err != UC_ERR_OK) throw SimError(std::string(what) + ": " + uc_strerror(err));
}

inline constexpr uint32_t cpsr_thumb = 1u << 5, cpsr_mode_mask = 0x1F;
// An address no ARM code runs from: uc_emu_start's `until`, never reached.
inline constexpr uint64_t no_until = 0xFFFFFFFF;

constexpr int uc_reg(Reg r) {
    constexpr std::array<int, 17> ids = {
        UC_ARM_REG_R0,  UC_ARM_REG_R1, UC_ARM_REG_R2, UC_ARM_REG_R3, UC_ARM_REG_R4,  UC_ARM_REG_R5,
        UC_ARM_REG_R6,  UC_ARM_REG_R7, UC_ARM_REG_R8, UC_ARM_REG_R9, UC_ARM_REG_R10, UC_ARM_REG_R11,
        UC_ARM_REG_R12, UC_ARM_REG_SP, UC_ARM_REG_LR, UC_ARM_REG_PC, UC_ARM_REG_CPSR};
    return ids[static_cast<size_t>(r)];
}

// A register of the engine by its number (0-15: rn, 16: the CPSR).
inline uint32_t read_register(uc_engine* uc, uint32_t r) {
    uint32_t value = 0;
    uc_reg_read(uc, uc_reg(static_cast<Reg>(r)), &value);
    return value;
}

class Engine {
  public:
    // RAM holds no defined value at power-on; a fixed pattern rather than zeros shows reads of
    // data that the start-up never initialised, and keeps runs identical.
    static constexpr uint8_t ram_power_on_byte = 0xA5;
    static constexpr uint8_t flash_erased_byte = 0xFF;

    // An ARM7TDMI at the reset vector with flash (the board's bytes, which must outlive the
    // engine), RAM and the boot ROM's page mapped, the image's segments in flash and RAM
    // (none: the flash keeps what it holds), and at 0 the ROM or the flash. Throws SimError on
    // a segment outside flash and RAM.
    Engine(const ElfImage& image, std::span<uint8_t> flash, bool load_image, bool rom_at_zero);

    uc_engine* handle() const { return uc_.get(); }

    uint32_t reg(int id) const {
        uint32_t value = 0;
        uc_reg_read(uc_.get(), id, &value);
        return value;
    }
    void set_reg(int id, uint32_t value) { uc_reg_write(uc_.get(), id, &value); }
    // The PC with bit 0 set in Thumb state, as uc_emu_start takes it.
    uint32_t start_address() const {
        return reg(UC_ARM_REG_PC) | (reg(UC_ARM_REG_CPSR) & cpsr_thumb ? 1 : 0);
    }

    // The bytes behind [address, address + size) in flash (either view) or RAM; nullptr when
    // the range is not inside one of them.
    uint8_t* host_pointer(uint32_t address, size_t size);
    const uint8_t* host_pointer(uint32_t address, size_t size) const {
        return const_cast<Engine*>(this)->host_pointer(address, size);
    }

    // A hook on [begin, end] (begin > end: everywhere); it stays for the engine's life.
    void add_hook(int type, void* callback, void* user, uint64_t begin = 1, uint64_t end = 0,
                  const char* what = "hook");
    // What address 0 shows from now on: the ROM's page or the flash. Every translation goes.
    void remap(bool rom_at_zero);
    bool rom_at_zero() const { return rom_at_zero_; }

    // The engine's translations of [address, address + size), in both flash views for flash.
    void forget_translations(uint32_t address, size_t size);
    void forget_all_translations() { uc_ctl(uc_.get(), UC_CTL_WRITE(UC_CTL_TB_FLUSH, 0)); }

  private:
    void map_zero();

    // The memories the engine points into: declared before it, so they outlive it.
    std::span<uint8_t> flash_;
    std::vector<uint8_t> rom_;
    bool rom_at_zero_;
    std::vector<uint8_t> ram_ = std::vector<uint8_t>(memory_map::ram_size, ram_power_on_byte);
    std::unique_ptr<uc_engine, engine_detail::EngineCloser> uc_;
};

} // namespace sim
