// The one-line report of each kind of fault.
#include "fault.h"

#include "sim/core/device.h"

namespace sim {

std::string to_text(const Fault& f, const FaultNames& names) {
    using Kind = Fault::Kind;
    const std::string at_pc = " at PC " + names.code(f.pc);
    const std::string width = std::to_string(f.width) + "-bit ";
    switch (f.kind) {
    case Kind::exception:
    case Kind::device:
    case Kind::halt:
    case Kind::engine:
        return f.detail + at_pc;
    case Kind::invalid_instruction:
        return f.detail + " " + hex32(f.value) + at_pc;
    case Kind::unmapped_read:
        return "data abort: " + width + "read of unmapped address " + hex32(f.address) + at_pc;
    case Kind::unmapped_write:
        return "data abort: " + width + "write of unmapped address " + hex32(f.address) + at_pc;
    case Kind::rom_write:
        return width + "write to the boot ROM at " + names.code(f.address) + at_pc;
    case Kind::prefetch_abort:
        return "prefetch abort: PC " + hex32(f.address) +
               " outside flash and RAM, reached from the block at " + names.code(f.pc);
    case Kind::unaligned_pc: // pc == address: the debugger set it
        return "prefetch abort: PC " + hex32(f.address) +
               " is not on a word (ARM code is fetched in whole words)" +
               (f.pc == f.address ? "" : ", reached from the block at " + names.code(f.pc));
    case Kind::outside_memories:
        return "PC " + hex32(f.address) + " outside flash and RAM" + at_pc;
    case Kind::stack_overflow:
        return "stack overflow: SP " + hex32(f.address) + " below Stack_Mem " + hex32(f.value) +
               " after the block" + at_pc;
    case Kind::thumb:
        return "Thumb code (not supported by the virtual board) at PC " + names.code(f.address) +
               ", entered by the BX in the block at " + names.code(f.pc);
    case Kind::narrow_access:
        return width + f.detail + " of " + names.peripheral(f.address) +
               " (peripherals take 32-bit accesses only)" + at_pc;
    case Kind::engine_fetch:
        return f.detail;
    }
    return f.detail;
}

} // namespace sim
