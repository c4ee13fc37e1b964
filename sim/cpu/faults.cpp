// Faults: exceptions, unmapped and protected accesses, blocks the ARM7TDMI cannot run, the
// stack below its limit, device errors; each kept as the reason the run ends.
#include "sim/cpu/cpu_impl.h"

#include <cstring>

namespace sim {

void Cpu::Impl::add_fault_hooks() {
    engine.add_hook(
        UC_HOOK_MEM_UNMAPPED | UC_HOOK_MEM_PROT,
        reinterpret_cast<void*>(+[](uc_engine*, uc_mem_type type, uint64_t address, int size,
                                    int64_t value, void* user) -> bool {
            auto* impl = static_cast<Impl*>(user);
            const auto a = static_cast<uint32_t>(address);
            Fault::Kind kind = Fault::Kind::unmapped_read;
            switch (type) {
            case UC_MEM_WRITE_PROT:
                if (impl->latch_store(a, static_cast<unsigned>(size), static_cast<uint32_t>(value)))
                    return true;
                kind = Fault::Kind::rom_write;
                break;
            case UC_MEM_FETCH_UNMAPPED:
            case UC_MEM_FETCH_PROT:
                kind = Fault::Kind::prefetch_abort;
                break;
            case UC_MEM_WRITE_UNMAPPED:
                kind = Fault::Kind::unmapped_write;
                break;
            default:
                break;
            }
            // The engine stops with an error: the fault's exact address is
            // known here only.
            impl->stop.fail(
                Fault{kind, impl->time.address(), a, 0, 8 * static_cast<unsigned>(size)});
            return false;
        }),
        this, 1, 0, "memory fault hook");
    engine.add_hook(UC_HOOK_INTR,
                    reinterpret_cast<void*>(+[](uc_engine*, uint32_t intno, void* user) {
                        auto* impl = static_cast<Impl*>(user);
                        uint32_t pc = impl->reg(UC_ARM_REG_PC);
                        std::string what;
                        switch (intno) {
                        case 1:
                            what = "undefined instruction";
                            break;
                        case 2: // the PC has moved past the SWI
                            what = "software interrupt (SWI)";
                            pc -= 4;
                            break;
                        case 3:
                            what = "prefetch abort";
                            break;
                        case 4:
                            what = "data abort";
                            break;
                        case 7:
                            what = "breakpoint instruction";
                            break;
                        default:
                            what = "exception " + std::to_string(intno);
                            break;
                        }
                        impl->stop.fail(Fault{Fault::Kind::exception, pc, 0, 0, 0, what});
                        impl->engine.stop();
                    }),
                    this, 1, 0, "exception hook");
}

bool Cpu::Impl::latch_store(uint32_t address, unsigned size, uint32_t value) {
    const bool in_window = address - mm::flash_base < mm::flash_size ||
                           (!engine.rom_at_zero() && address < mm::flash_size);
    if (!in_window || size > 8) return false;
    if (latched) put_back_latched(); // the store before this one is through
    LatchedStore s{address, size, {}};
    std::memcpy(s.old.data(), engine.host_pointer(address, size), size);
    latched = s;
    board.mc().flash().latch_write(address % mm::flash_size, value, 8 * size);
    return true;
}

void Cpu::Impl::put_back_latched() {
    std::memcpy(engine.host_pointer(latched->address, latched->size), latched->old.data(),
                latched->size);
    latched.reset();
}

// A block that cannot run: outside the memories (no cost), or with an instruction the
// ARM7TDMI does not have.
void Cpu::Impl::refuse_block(uint32_t address, const BlockCost* cost) {
    if (cost == nullptr) {
        fail({Fault::Kind::outside_memories, time.address(), address});
    } else {
        const uint32_t pc = address + cost->invalid_offset;
        uint32_t insn = 0;
        if (const uint8_t* p = engine.host_pointer(pc, 4)) std::memcpy(&insn, p, 4);
        fail({Fault::Kind::invalid_instruction, pc, 0, insn, 0, cost->invalid_what});
    }
    engine.stop();
}

void Cpu::Impl::stack_overflow(uint32_t sp) {
    fail({Fault::Kind::stack_overflow, time.address(), sp, *stack_limit});
}

void Cpu::Impl::unaligned_block(uint32_t address) {
    fail({Fault::Kind::unaligned_pc, time.address(), address});
    engine.stop();
}

void Cpu::Impl::thumb_entered(uint32_t address) {
    fail({Fault::Kind::thumb, time.address(), address});
}

void Cpu::Impl::fail_access(uint32_t address, unsigned size, const char* access) {
    fail({Fault::Kind::narrow_access, time.address(), address, 0, 8 * size, access});
}

void Cpu::Impl::fail(Fault f) {
    stop.fail(std::move(f));
}

void Cpu::Impl::fail_device(const char* what) {
    fail({Fault::Kind::device, time.access_pc(), 0, 0, 0, what});
}

} // namespace sim
