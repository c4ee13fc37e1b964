// The engine's hook trampolines: each hands its event to the part that serves it, directly (no
// virtual call on the per-block and per-access paths). The peripheral windows' callbacks are
// the windows' own (mmio_windows.cpp).
#include "sim/cpu/cpu_impl.h"

namespace sim {

void Cpu::Impl::add_hooks() {
    namespace mm = memory_map;
    engine.add_hook(
        UC_HOOK_BLOCK,
        reinterpret_cast<void*>(+[](uc_engine*, uint64_t address, uint32_t size, void* user) {
            static_cast<Impl*>(user)->blocks.on_block(static_cast<uint32_t>(address), size);
        }),
        this, 1, 0, "block hook");
    engine.add_hook(UC_HOOK_MEM_UNMAPPED | UC_HOOK_MEM_PROT,
                    reinterpret_cast<void*>(+[](uc_engine*, uc_mem_type type, uint64_t address,
                                                int size, int64_t value, void* user) -> bool {
                        return static_cast<Impl*>(user)->faults.memory_fault(
                            type, static_cast<uint32_t>(address), static_cast<unsigned>(size),
                            static_cast<uint32_t>(value));
                    }),
                    this, 1, 0, "memory fault hook");
    engine.add_hook(UC_HOOK_INTR,
                    reinterpret_cast<void*>(+[](uc_engine*, uint32_t intno, void* user) {
                        static_cast<Impl*>(user)->faults.exception(intno);
                    }),
                    this, 1, 0, "exception hook");
    // Data reads of the flash, either view: each pays the wait states.
    auto on_read = +[](uc_engine*, uc_mem_type, uint64_t, int, int64_t, void* user) {
        auto* impl = static_cast<Impl*>(user);
        impl->blocks.latch().put_back();
        impl->blocks.time().add_extra(impl->board.flash_wait_states());
    };
    engine.add_hook(UC_HOOK_MEM_READ, reinterpret_cast<void*>(on_read), this, mm::flash_base,
                    mm::flash_base + mm::flash_size - 1, "flash read hook");
    engine.add_hook(UC_HOOK_MEM_READ, reinterpret_cast<void*>(on_read), this, mm::flash_alias_base,
                    mm::flash_alias_base + mm::flash_size - 1, "flash alias read hook");
}

} // namespace sim
