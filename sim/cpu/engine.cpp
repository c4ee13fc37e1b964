// The CPU's engine set-up: Unicorn as an ARM7TDMI, flash and RAM mapped onto host memory
// and loaded from the ELF, the reset vector.
#include "sim/cpu/cpu_impl.h"

namespace sim {

Cpu::Impl::Impl(Board& b, const ElfImage& image) : elf(image), board(b) {
    uc_engine* raw = nullptr;
    check(uc_open(UC_ARCH_ARM, UC_MODE_ARM, &raw), "CPU engine");
    uc.reset(raw);
    // Must come first: the engine builds its CPU on the first call that needs it.
    check(uc_ctl_set_cpu_model(raw, UC_CPU_ARM_TI925T), "CPU model");
    load(image);
    map_memory();
    map_peripherals();
    // Every hook goes in before the first run: the engine does not add hooks to code it
    // has translated already.
    add_block_hook();
    add_fault_hooks();
    add_flash_read_hook();
    if (auto s = elf.symbol("Stack_Mem")) stack_limit = s->address;
    const uint32_t reset_vector = 0;
    check(uc_reg_write(raw, UC_ARM_REG_PC, &reset_vector), "reset");
}

void Cpu::Impl::load(const ElfImage& image) {
    for (const ElfImage::Segment& s : image.segments()) {
        uint8_t* memory = host_pointer(s.load_address, s.bytes.size());
        if (memory == nullptr)
            throw SimError("segment at " + hex32(s.load_address) + " (" +
                           std::to_string(s.bytes.size()) + " bytes) lies outside flash and RAM");
        std::copy(s.bytes.begin(), s.bytes.end(), memory);
    }
}

void Cpu::Impl::map_memory() {
    // One buffer behind both flash views; read and execute only: a store is a fault.
    constexpr uint32_t flash_perms = UC_PROT_READ | UC_PROT_EXEC;
    check(uc_mem_map_ptr(uc.get(), mm::flash_alias_base, mm::flash_size, flash_perms, flash.data()),
          "flash alias");
    check(uc_mem_map_ptr(uc.get(), mm::flash_base, mm::flash_size, flash_perms, flash.data()),
          "flash");
    check(uc_mem_map_ptr(uc.get(), mm::ram_base, mm::ram_size, UC_PROT_ALL, ram.data()), "RAM");
}

uint8_t* Cpu::Impl::host_pointer(uint32_t address, size_t size) {
    if (address - mm::flash_base < mm::flash_size &&
        size <= mm::flash_base + mm::flash_size - address)
        return flash.data() + (address - mm::flash_base);
    if (address < mm::flash_size && size <= mm::flash_size - address) return flash.data() + address;
    if (address - mm::ram_base < mm::ram_size && size <= mm::ram_base + mm::ram_size - address)
        return ram.data() + (address - mm::ram_base);
    return nullptr;
}

} // namespace sim
