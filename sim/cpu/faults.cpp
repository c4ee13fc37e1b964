// Faults: exceptions, unmapped and protected accesses, blocks the ARM7TDMI cannot run, the
// stack below its limit, device errors; each kept as the reason the run ends.
#include "sim/cpu/cpu_impl.h"

#include <cstring>

namespace sim {

void Cpu::Impl::add_fault_hooks() {
    uc_hook h;
    check(uc_hook_add(uc.get(), &h, UC_HOOK_MEM_UNMAPPED | UC_HOOK_MEM_PROT,
                      reinterpret_cast<void*>(+[](uc_engine*, uc_mem_type type, uint64_t address,
                                                  int size, int64_t, void* user) -> bool {
                          auto* impl = static_cast<Impl*>(user);
                          const auto a = static_cast<uint32_t>(address);
                          const std::string width = std::to_string(8 * size) + "-bit ";
                          switch (type) {
                          case UC_MEM_WRITE_PROT:
                              impl->access_fault = width + "write to flash at " + impl->describe(a);
                              break;
                          case UC_MEM_FETCH_UNMAPPED:
                          case UC_MEM_FETCH_PROT:
                              impl->access_fault =
                                  "prefetch abort: PC " + hex32(a) +
                                  " outside flash and RAM, reached from the block at " +
                                  impl->describe(impl->last_block);
                              break;
                          case UC_MEM_WRITE_UNMAPPED:
                              impl->access_fault =
                                  "data abort: " + width + "write of unmapped address " + hex32(a);
                              break;
                          default:
                              impl->access_fault =
                                  "data abort: " + width + "read of unmapped address " + hex32(a);
                              break;
                          }
                          return false;
                      }),
                      this, 1, 0),
          "memory fault hook");
    check(uc_hook_add(uc.get(), &h, UC_HOOK_INTR,
                      reinterpret_cast<void*>(+[](uc_engine* engine, uint32_t intno, void* user) {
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
                          if (!impl->fault) impl->fault = what + " at PC " + impl->describe(pc);
                          uc_emu_stop(engine);
                      }),
                      this, 1, 0),
          "exception hook");
}

// A block that cannot run: outside the memories (no cost), or with an instruction the
// ARM7TDMI does not have.
void Cpu::Impl::refuse_block(uint32_t address, const BlockCost* cost) {
    if (cost == nullptr) {
        fail("PC " + hex32(address) + " outside flash and RAM");
    } else {
        const uint32_t pc = address + cost->invalid_offset;
        uint32_t insn = 0;
        std::memcpy(&insn, host_pointer(pc, 4), 4);
        fail(std::string(cost->invalid_what) + " " + hex32(insn) + " at PC " + describe(pc));
    }
    uc_emu_stop(uc.get());
}

void Cpu::Impl::stack_overflow(uint32_t sp) {
    fail("stack overflow: SP " + hex32(sp) + " below Stack_Mem " + hex32(*stack_limit) +
         " after the block at PC " + describe(last_block));
}

void Cpu::Impl::thumb_entered(uint32_t address) {
    fail("Thumb code (not supported by the virtual board) at PC " + describe(address) +
         ", entered by the BX in the block at " + describe(last_block));
}

void Cpu::Impl::fail_access(uint32_t address, unsigned size, const char* access) {
    fail(std::to_string(8 * size) + "-bit " + access + " of " + board.bus().describe(address) +
         " (peripherals take 32-bit accesses only)");
}

void Cpu::Impl::fail(const std::string& message) {
    if (!fault)
        fault = message.find(" at PC ") == std::string::npos
                    ? message + " at PC " + describe(last_block)
                    : message;
    stop = true;
}

std::optional<std::string> Cpu::Impl::engine_error(uc_err err) {
    const uint32_t pc = reg(UC_ARM_REG_PC);
    switch (err) {
    case UC_ERR_OK:
        return std::nullopt;
    case UC_ERR_INSN_INVALID: {
        uint32_t insn = 0;
        if (const uint8_t* p = host_pointer(pc, 4)) std::memcpy(&insn, p, 4);
        return "undefined instruction " + hex32(insn) + " at PC " + describe(pc);
    }
    case UC_ERR_READ_UNMAPPED:
    case UC_ERR_WRITE_UNMAPPED:
    case UC_ERR_WRITE_PROT:
        return access_fault.value_or(uc_strerror(err)) + " at PC " + describe(last_block);
    case UC_ERR_FETCH_UNMAPPED:
    case UC_ERR_FETCH_PROT:
        return access_fault.value_or(uc_strerror(err));
    default:
        return std::string("CPU engine: ") + uc_strerror(err) + " at PC " + describe(pc);
    }
}

} // namespace sim
