// Faults: exceptions, unmapped and protected accesses, blocks the ARM7TDMI cannot run, the
// stack below its limit, device errors; each kept as the reason the run ends.
#include "sim/cpu/fault_reports.h"

#include <cstring>
#include <string>
#include <utility>

namespace sim {

// Turns conditions the CPU cannot continue from into Fault values for the stop state. memory_fault
// and exception take the engine's raw codes, while the other methods are told which kind they
// report. The PC is usually the running block's address from the time line; exception reads the
// register, invalid_instruction adds an offset and device asks for the access's own PC.
bool FaultReports::memory_fault(uc_mem_type type, uint32_t address, unsigned size, uint32_t value) {
    Fault::Kind kind = Fault::Kind::unmapped_read;
    switch (type) {
    case UC_MEM_WRITE_PROT:
        // A protected store that the latch accepts is no fault, and true lets the engine carry on.
        if (latch_.latch_store(address, size, value)) return true;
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
    // The engine stops with an error: the fault's exact address is known here only.
    stop_.fail(Fault{kind, time_.address(), address, 0, 8 * size});
    // False leaves the access unserved, so the engine ends the run itself and no stop call is
    // needed.
    return false;
}

void FaultReports::exception(uint32_t intno) {
    uint32_t pc = engine_.reg(UC_ARM_REG_PC);
    std::string what;
    switch (intno) {
    case 1:
        what = "undefined instruction";
        break;
    case 2: // the PC has moved past the SWI
        what = "software interrupt (SWI)";
        // An SWI at 0x00100010 arrives here with PC 0x00100014.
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
    stop_.fail(Fault{Fault::Kind::exception, pc, 0, 0, 0, what});
    engine_.stop();
}

void FaultReports::outside_memories(uint32_t address) {
    stop_.fail({Fault::Kind::outside_memories, time_.address(), address});
    engine_.stop();
}

void FaultReports::invalid_instruction(uint32_t address, const BlockCost& cost) {
    // A block at 0x00100100 with offset 8 names 0x00100108.
    const uint32_t pc = address + cost.invalid_offset;
    uint32_t insn = 0;
    // Without a host pointer the report still goes out, with the word left at 0.
    if (const uint8_t* p = engine_.host_pointer(pc, 4)) std::memcpy(&insn, p, 4);
    stop_.fail({Fault::Kind::invalid_instruction, pc, 0, insn, 0, cost.invalid_what});
    engine_.stop();
}

void FaultReports::unaligned_block(uint32_t address) {
    stop_.fail({Fault::Kind::unaligned_pc, time_.address(), address});
    engine_.stop();
}

void FaultReports::stack_overflow(uint32_t sp, uint32_t limit) {
    // Records the fault without calling the engine's stop, unlike the refused blocks above.
    stop_.fail({Fault::Kind::stack_overflow, time_.address(), sp, limit});
}

void FaultReports::thumb_entered(uint32_t address) {
    stop_.fail({Fault::Kind::thumb, time_.address(), address});
}

void FaultReports::narrow_access(uint32_t address, unsigned size, const char* access) {
    stop_.fail({Fault::Kind::narrow_access, time_.address(), address, 0, 8 * size, access});
}

void FaultReports::device(const char* what) {
    stop_.fail({Fault::Kind::device, time_.access_pc(), 0, 0, 0, what});
}

} // namespace sim
