// The CPU's engine set-up: Unicorn as an ARM7TDMI, flash and RAM mapped onto host memory and
// loaded from the ELF, the reset vector.
#include "sim/cpu/engine.h"

#include <algorithm>

namespace sim {

namespace mm = memory_map;

Engine::Engine(const ElfImage& image) {
    uc_engine* raw = nullptr;
    check(uc_open(UC_ARCH_ARM, UC_MODE_ARM, &raw), "CPU engine");
    uc_.reset(raw);
    // Must come first: the engine builds its CPU on the first call that needs it.
    check(uc_ctl_set_cpu_model(raw, UC_CPU_ARM_TI925T), "CPU model");
    for (const ElfImage::Segment& s : image.segments()) {
        uint8_t* memory = host_pointer(s.load_address, s.bytes.size());
        if (memory == nullptr)
            throw SimError("segment at " + hex32(s.load_address) + " (" +
                           std::to_string(s.bytes.size()) + " bytes) lies outside flash and RAM");
        std::copy(s.bytes.begin(), s.bytes.end(), memory);
    }
    // One buffer behind both flash views; read and execute only: a store is a fault.
    constexpr uint32_t flash_perms = UC_PROT_READ | UC_PROT_EXEC;
    check(uc_mem_map_ptr(raw, mm::flash_alias_base, mm::flash_size, flash_perms, flash_.data()),
          "flash alias");
    check(uc_mem_map_ptr(raw, mm::flash_base, mm::flash_size, flash_perms, flash_.data()), "flash");
    check(uc_mem_map_ptr(raw, mm::ram_base, mm::ram_size, UC_PROT_ALL, ram_.data()), "RAM");
    set_reg(UC_ARM_REG_PC, 0); // the reset vector
}

uint8_t* Engine::host_pointer(uint32_t address, size_t size) {
    if (address - mm::flash_base < mm::flash_size &&
        size <= mm::flash_base + mm::flash_size - address)
        return flash_.data() + (address - mm::flash_base);
    if (address < mm::flash_size && size <= mm::flash_size - address)
        return flash_.data() + address;
    if (address - mm::ram_base < mm::ram_size && size <= mm::ram_base + mm::ram_size - address)
        return ram_.data() + (address - mm::ram_base);
    return nullptr;
}

void Engine::add_hook(int type, void* callback, void* user, uint64_t begin, uint64_t end,
                      const char* what) {
    uc_hook h;
    check(uc_hook_add(uc_.get(), &h, type, callback, user, begin, end), what);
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
