// The CPU's engine: the Unicorn handle set up as an ARM7TDMI, the flash and RAM it runs from
// (host buffers, loaded from the ELF) and the calls the other parts make of it. What the engine
// does that a user must know (the version's quirks) is in sim/README.md, "The engine".
#pragma once

#include "sim/core/device.h"
#include "sim/cpu/cpu_types.h"
#include "sim/cpu/elf_image.h"
#include "sim/cpu/fault.h"
#include "sim/cpu/memory_map.h"

#include <unicorn/unicorn.h>

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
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

constexpr int engine_reg_id(Reg r) {
    constexpr std::array<int, 17> ids = {
        UC_ARM_REG_R0,  UC_ARM_REG_R1, UC_ARM_REG_R2, UC_ARM_REG_R3, UC_ARM_REG_R4,  UC_ARM_REG_R5,
        UC_ARM_REG_R6,  UC_ARM_REG_R7, UC_ARM_REG_R8, UC_ARM_REG_R9, UC_ARM_REG_R10, UC_ARM_REG_R11,
        UC_ARM_REG_R12, UC_ARM_REG_SP, UC_ARM_REG_LR, UC_ARM_REG_PC, UC_ARM_REG_CPSR};
    return ids[static_cast<size_t>(r)];
}

class Engine {
  public:
    // RAM holds no defined value at power-on; a fixed pattern rather than zeros shows reads of
    // data that the start-up never initialised, and keeps runs identical.
    static constexpr uint8_t ram_power_on_byte = 0xA5;
    static constexpr uint8_t flash_erased_byte = 0xFF;

    // An ARM7TDMI at the reset vector with flash (the board's bytes, which must outlive the
    // engine; none given: erased bytes of its own), RAM and the boot ROM's page mapped, the
    // image's segments in flash and RAM (or the flash as it stands), and at 0 the ROM or the
    // flash. Throws SimError on a segment outside flash and RAM.
    explicit Engine(const ElfImage& image, std::span<uint8_t> flash = {}, bool load_image = true,
                    bool rom_at_zero = false);

    uint32_t reg(int id) const {
        uint32_t value = 0;
        uc_reg_read(uc_.get(), id, &value);
        return value;
    }
    // A register by its number (0-15: rn, 16: the CPSR).
    uint32_t reg_number(uint32_t r) const { return reg(engine_reg_id(static_cast<Reg>(r))); }
    void set_reg(int id, uint32_t value) {
        uc_reg_write(uc_.get(), id, &value);
        ++register_writes_;
    }
    // How many times the host has written a register: what was read before a write may be
    // stale, whatever the code run since.
    uint64_t register_writes() const { return register_writes_; }
    // The registers `ids` into `values`, in one call.
    void read_registers(std::span<const int> ids, std::span<uint32_t> values) const;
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

    // What address 0 shows from now on: the ROM's page or the flash. Every translation goes.
    void remap(bool rom_at_zero);
    bool rom_at_zero() const { return rom_at_zero_; }

    // Runs the code from `begin` (start_address()) until the PC reaches `until`, `count`
    // instructions have run (0: no count) or a hook stops it; the engine's error, if any.
    uc_err start(uint64_t begin, uint64_t until = no_until, size_t count = 0) {
        return uc_emu_start(uc_.get(), begin, until, 0, count);
    }
    // From inside a hook: the engine stops before the next block.
    void stop() { uc_emu_stop(uc_.get()); }
    // The fault that a run which ended with `err` met, nullopt for none; `block`: the block
    // running (the engine leaves the PC of a faulting access there or where it was last
    // written).
    std::optional<Fault> error_fault(uc_err err, uint32_t block) const;

    // A hook on [begin, end] (begin > end: everywhere), for the engine's life or until
    // remove_hook.
    uc_hook add_hook(int type, void* callback, void* user, uint64_t begin = 1, uint64_t end = 0,
                     const char* what = "hook");
    void remove_hook(uc_hook hook) { uc_hook_del(uc_.get(), hook); }
    // Engine pages [begin, begin + size) as peripheral space: every access goes to the
    // callbacks, with `user` given back.
    void map_mmio(uint64_t begin, size_t size, uc_cb_mmio_read_t read, uc_cb_mmio_write_t write,
                  void* user);
    // The engine's translations of [address, address + size), in both flash views for flash.
    void forget_translations(uint32_t address, size_t size);
    // Every translation, memory by memory: the engine's own flush clears its whole translation
    // buffer (about 1 GB), which then stays resident.
    void forget_all_translations();

    // Runs from `start` (as uc_emu_start takes it) and stops before a second instruction, or
    // wherever the block hook stops it first. Code translated meanwhile calls the counting
    // hook: forget it afterwards; the hook, deleted, stays until the end of the next start.
    // (An instruction count given to uc_emu_start would cost a flush of every translation
    // when the next run starts without one.)
    uc_err run_one_instruction(uint32_t start);

  private:
    void map_zero();

    // The memories the engine points into: declared before it, so they outlive it.
    std::vector<uint8_t> own_flash_;
    std::span<uint8_t> flash_;
    std::vector<uint8_t> rom_;
    bool rom_at_zero_;
    uint64_t register_writes_ = 0;
    std::vector<uint8_t> ram_ = std::vector<uint8_t>(memory_map::ram_size, ram_power_on_byte);
    std::unique_ptr<uc_engine, engine_detail::EngineCloser> uc_;
};

} // namespace sim
