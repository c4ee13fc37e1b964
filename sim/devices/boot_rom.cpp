// The boot ROM page's code and the words it polls and writes. The code is position
// independent but for the literal with ROM_CALL's address, so it runs at 0 as at ROM_BASE.
#include "boot_rom.h"

namespace sim {

namespace {

constexpr uint32_t register_base = ROM_CALL; // the words sit on the page after the code
constexpr Register register_table[] = {ROM_REGISTERS(SIM_REGISTER)};

constexpr uint32_t branch_to_self = 0xEAFFFFFE; // b .

constexpr std::array<uint32_t, ROM_CODE_SIZE / 4> make_code() {
    std::array<uint32_t, ROM_CODE_SIZE / 4> c{};
    c[0] = 0xEA00000E; // reset: b 0x40
    for (unsigned v = 1; v < 8; ++v)
        c[v] = branch_to_self; // an exception in the ROM stops there
    c[0x40 / 4] = 0xE59F001C;  // ldr r0, [pc, #0x1C]   r0 = ROM_CALL (the literal at 0x64)
    c[0x44 / 4] = 0xE5901000;  // wait: ldr r1, [r0]     the routine, or 0
    c[0x48 / 4] = 0xE3510000;  // cmp r1, #0
    c[0x4C / 4] = 0x0AFFFFFC;  // beq wait
    c[0x50 / 4] = 0xE1A0E00F;  // mov lr, pc             back to 0x58
    c[0x54 / 4] = 0xE12FFF11;  // bx r1                  ARM or Thumb by bit 0
    c[0x58 / 4] = 0xE59F0004;  // ldr r0, [pc, #4]       the routine may have used r0
    c[0x5C / 4] = 0xE5800004;  // str r0, [r0, #4]       ROM_BACK
    c[0x60 / 4] = 0xEAFFFFF7;  // b wait
    c[0x64 / 4] = ROM_CALL;
    return c;
}
constexpr std::array<uint32_t, ROM_CODE_SIZE / 4> rom_code = make_code();

} // namespace

const std::array<uint32_t, ROM_CODE_SIZE / 4>& BootRom::code() {
    return rom_code;
}

BootRom::BootRom() : Device(register_table, register_base) {}

void BootRom::reset() {
    reset_registers();
    call_.reset();
}

// The table has these two alone: ROM_CALL, read, and ROM_BACK, written.
uint32_t BootRom::read(uint32_t) {
    return call_.value_or(0);
}

void BootRom::write(uint32_t, uint32_t) {
    call_.reset();
    if (returned_) returned_();
}

} // namespace sim
