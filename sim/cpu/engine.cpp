// The CPU's engine set-up: Unicorn as an ARM7TDMI, flash and RAM mapped onto host memory and
// loaded from the ELF, the reset vector; its calls, and its errors as faults.
#include "sim/cpu/engine.h"

#include "sim/devices/boot_rom.h"

#include <algorithm>
#include <cstring>

namespace sim {

namespace mm = memory_map;

namespace {
constexpr uint32_t read_only = UC_PROT_READ | UC_PROT_EXEC;
const std::vector<ElfImage::Segment> no_segments;
} // namespace

Engine::Engine(const ElfImage& image, std::span<uint8_t> flash, bool load_image, bool rom_at_zero)
    : own_flash_(flash.empty() ? mm::flash_size : 0, flash_erased_byte),
      flash_(flash.empty() ? std::span<uint8_t>(own_flash_) : flash), rom_(mm::rom_size),
      rom_at_zero_(rom_at_zero) {
    if (flash_.size() != mm::flash_size) throw SimError("the flash must be 256 KB");
    const auto& rom_code = BootRom::code();
    std::memcpy(rom_.data(), rom_code.data(), std::min<size_t>(rom_.size(), sizeof rom_code));
    uc_engine* raw = nullptr;
    check(uc_open(UC_ARCH_ARM, UC_MODE_ARM, &raw), "CPU engine");
    uc_.reset(raw);
    // Must come first: the engine builds its CPU on the first call that needs it.
    check(uc_ctl_set_cpu_model(raw, UC_CPU_ARM_TI925T), "CPU model");
    for (const ElfImage::Segment& s : load_image ? image.segments() : no_segments) {
        uint8_t* memory = host_pointer(s.load_address, s.bytes.size());
        if (memory == nullptr)
            throw SimError("segment at " + hex32(s.load_address) + " (" +
                           std::to_string(s.bytes.size()) + " bytes) lies outside flash and RAM");
        std::copy(s.bytes.begin(), s.bytes.end(), memory);
    }
    // One buffer behind both flash views; read and execute only: a store goes to the flash
    // controller's latch (sim/cpu/flash_latch.h).
    check(uc_mem_map_ptr(raw, mm::flash_base, mm::flash_size, read_only, flash_.data()), "flash");
    check(uc_mem_map_ptr(raw, mm::rom_base, mm::rom_size, read_only, rom_.data()), "ROM");
    map_zero();
    check(uc_mem_map_ptr(raw, mm::ram_base, mm::ram_size, UC_PROT_ALL, ram_.data()), "RAM");
    set_reg(UC_ARM_REG_PC, 0); // the reset vector
}

void Engine::map_zero() {
    if (rom_at_zero_)
        check(uc_mem_map_ptr(uc_.get(), 0, mm::rom_size, read_only, rom_.data()), "ROM at 0");
    else
        check(uc_mem_map_ptr(uc_.get(), mm::flash_alias_base, mm::flash_size, read_only,
                             flash_.data()),
              "flash alias");
}

void Engine::remap(bool rom_at_zero) {
    if (rom_at_zero == rom_at_zero_) return;
    check(uc_mem_unmap(uc_.get(), 0, rom_at_zero_ ? mm::rom_size : mm::flash_size), "unmap 0");
    rom_at_zero_ = rom_at_zero;
    map_zero();
    forget_all_translations();
}

uint8_t* Engine::host_pointer(uint32_t address, size_t size) {
    if (address - mm::flash_base < mm::flash_size &&
        size <= mm::flash_base + mm::flash_size - address)
        return flash_.data() + (address - mm::flash_base);
    if (rom_at_zero_ && address < mm::rom_size && size <= mm::rom_size - address)
        return rom_.data() + address;
    if (!rom_at_zero_ && address < mm::flash_size && size <= mm::flash_size - address)
        return flash_.data() + address;
    if (address - mm::rom_base < mm::rom_size && size <= mm::rom_base + mm::rom_size - address)
        return rom_.data() + (address - mm::rom_base);
    if (address - mm::ram_base < mm::ram_size && size <= mm::ram_base + mm::ram_size - address)
        return ram_.data() + (address - mm::ram_base);
    return nullptr;
}

uc_hook Engine::add_hook(int type, void* callback, void* user, uint64_t begin, uint64_t end,
                         const char* what) {
    uc_hook h;
    check(uc_hook_add(uc_.get(), &h, type, callback, user, begin, end), what);
    return h;
}

void Engine::map_mmio(uint64_t begin, size_t size, uc_cb_mmio_read_t read, uc_cb_mmio_write_t write,
                      void* user) {
    check(uc_mmio_map(uc_.get(), begin, size, read, user, write, user), "peripheral window");
}

void Engine::read_registers(std::span<const int> ids, std::span<uint32_t> values) const {
    std::array<void*, 17> pointers;
    for (size_t i = 0; i < ids.size(); ++i)
        pointers[i] = &values[i];
    // The engine takes the register list as non-const; it does not write it.
    uc_reg_read_batch(uc_.get(), const_cast<int*>(ids.data()), pointers.data(),
                      static_cast<int>(ids.size()));
}

void Engine::forget_translations(uint32_t address, size_t size) {
    if (mm::in_flash(address)) {
        const uint32_t offset = address % mm::flash_size;
        for (uint32_t view : {mm::flash_alias_base, mm::flash_base})
            uc_ctl_remove_cache(uc_.get(), view + offset, view + offset + size);
    } else {
        uc_ctl_remove_cache(uc_.get(), address, address + size);
    }
}

std::optional<Fault> Engine::error_fault(uc_err err, uint32_t block) const {
    const uint32_t pc = reg(UC_ARM_REG_PC);
    switch (err) {
    case UC_ERR_OK:
        return std::nullopt;
    case UC_ERR_INSN_INVALID: {
        uint32_t insn = 0;
        if (const uint8_t* p = host_pointer(pc, 4)) std::memcpy(&insn, p, 4);
        return Fault{Fault::Kind::invalid_instruction, pc, 0, insn, 0, "undefined instruction"};
    }
    // The memory fault hook has made these faults with their addresses; these are for an
    // access it did not see.
    case UC_ERR_READ_UNMAPPED:
    case UC_ERR_WRITE_UNMAPPED:
    case UC_ERR_WRITE_PROT:
        return Fault{Fault::Kind::engine, block, 0, 0, 0, uc_strerror(err)};
    case UC_ERR_FETCH_UNMAPPED:
    case UC_ERR_FETCH_PROT:
        return Fault{Fault::Kind::engine_fetch, 0, 0, 0, 0, uc_strerror(err)};
    default:
        return Fault{
            Fault::Kind::engine, pc, 0, 0, 0, std::string("CPU engine: ") + uc_strerror(err)};
    }
}

void Engine::forget_all_translations() {
    forget_translations(mm::flash_base, mm::flash_size);
    forget_translations(mm::ram_base, mm::ram_size);
}

uc_err Engine::run_one_instruction(uint32_t start) {
    // The hook runs before each instruction: the second one stops the engine before it runs.
    unsigned instructions = 0;
    uc_hook counter;
    check(uc_hook_add(uc_.get(), &counter, UC_HOOK_CODE,
                      reinterpret_cast<void*>(+[](uc_engine* uc, uint64_t, uint32_t, void* user) {
                          if (++*static_cast<unsigned*>(user) > 1) uc_emu_stop(uc);
                      }),
                      &instructions, 1, 0),
          "step hook");
    const uc_err err = uc_emu_start(uc_.get(), start, no_until, 0, 0);
    uc_hook_del(uc_.get(), counter);
    return err;
}

} // namespace sim
