// Firmware instructions as arm-none-eabi-objdump decodes them (its mapping
// symbols tell code from literal pools, which show as ".word" and are left out here).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Instruction {
    uint32_t addr;
    std::string mnemonic; // "str", "bhi", "add", ...
    std::string operands;

    // The destination of a direct branch (b, bl and their conditional forms), if this is one.
    std::optional<uint32_t> branch_target() const;
};

// The instructions of one symbol, or of the whole image when the symbol is empty. Throws
// std::runtime_error when objdump fails or yields no instructions.
std::vector<Instruction> disassemble(const std::string& objdump, const std::string& elf,
                                     const std::string& mangled_symbol = {});
