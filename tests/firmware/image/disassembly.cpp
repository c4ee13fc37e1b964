// Runs objdump on one symbol of the firmware and parses its listing.
#include "disassembly.h"

#include <cstdio>
#include <memory>
#include <regex>
#include <stdexcept>

std::optional<uint32_t> Instruction::branch_target() const {
    static const std::regex branch("^bl?(eq|ne|cs|cc|hs|lo|mi|pl|vs|vc|hi|ls|ge|lt|gt|le|al)?$");
    if (!std::regex_match(mnemonic, branch)) return std::nullopt;
    return static_cast<uint32_t>(std::stoul(operands, nullptr, 16));
}

std::vector<Instruction> disassemble(const std::string& objdump, const std::string& elf,
                                     const std::string& mangled_symbol) {
    const std::string command = objdump + " -d --no-show-raw-insn " +
                                (mangled_symbol.empty() ? "" : "--disassemble=" + mangled_symbol) +
                                " " + elf;
    std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), &pclose);
    if (!pipe) throw std::runtime_error("cannot run " + command);

    // "  10026c:\tldr\tr3, [pc, #68]\t@ 1002b8 <...>"
    static const std::regex line(R"(^\s*([0-9a-f]+):\s+([a-z][a-z0-9.]*)\s*([^@;]*))");
    std::vector<Instruction> code;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe.get())) {
        std::cmatch m;
        if (!std::regex_search(buffer, m, line) || m[2] == ".word") continue;
        std::string operands = m[3].str();
        operands.erase(operands.find_last_not_of(" \t\n") + 1);
        code.push_back(
            {static_cast<uint32_t>(std::stoul(m[1].str(), nullptr, 16)), m[2].str(), operands});
    }
    if (code.empty()) throw std::runtime_error("no instructions from " + command);
    return code;
}
