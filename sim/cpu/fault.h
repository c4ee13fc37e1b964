// Why the firmware stopped the virtual board, as a value: the kind of fault, the PC it names
// (the instruction, or the block the access came from), the address concerned and what else
// belongs to that kind. Front ends turn it into one line with to_text.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace sim {

struct Fault {
    enum class Kind {
        exception,           // detail: which ("software interrupt (SWI)")
        invalid_instruction, // value: the word; detail: what it is ("CLZ (ARMv5)")
        unmapped_read,       // address, width
        unmapped_write,      // address, width
        rom_write,           // address, width
        prefetch_abort,      // address: where the PC went; pc: the block that went there
        unaligned_pc,        // address: the PC, not on a word; pc: the block that went there
        outside_memories,    // address: a block the engine entered outside flash and RAM
        stack_overflow,      // address: SP; value: its limit (Stack_Mem); pc: the block after
        thumb,               // address: the Thumb code; pc: the block whose BX entered it
        narrow_access,       // address, width; detail: "read" or "write"
        device,              // detail: the model's report
        halt,                // detail: why the board stopped ("watchdog reset")
        engine,              // detail: the engine's report
        engine_fetch,        // detail: the engine's report of a fetch it could not make
    };
    Kind kind;
    uint32_t pc = 0;
    uint32_t address = 0;
    uint32_t value = 0;
    unsigned width = 0; // bits of the access
    std::string detail = {};

    bool operator==(const Fault&) const = default;
};

// How a report names places: a code or data address ("0x00100234 (main+0x10)") and a
// peripheral register ("USART0 US_CSR (0xFFFC0014)").
struct FaultNames {
    std::function<std::string(uint32_t)> code;
    std::function<std::string(uint32_t)> peripheral;
};

// "data abort: 32-bit read of unmapped address 0x00400000 at PC 0x00100010 (fault_here)"
std::string to_text(const Fault& fault, const FaultNames& names);

} // namespace sim
