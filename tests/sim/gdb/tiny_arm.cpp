// The tiny ARM interpreter behind the GDB server's tests.
#include "tiny_arm.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace sim::gdb {
namespace {

std::string fault_text(const char* what, uint32_t value, uint32_t pc) {
    char text[96];
    std::snprintf(text, sizeof text, "%s 0x%08x at PC 0x%08x", what, value, pc);
    return text;
}

uint32_t rotate_right(uint32_t value, unsigned amount) {
    amount &= 31;
    return amount == 0 ? value : (value >> amount) | (value << (32 - amount));
}

} // namespace

TinyArm::TinyArm(const std::vector<uint32_t>& program) {
    std::memcpy(flash_.data(), program.data(), program.size() * sizeof(uint32_t));
    reset_halt();
}

void TinyArm::reset_halt() {
    registers_.fill(0);
    registers_[15] = flash_base;
    registers_[cpsr] = 0xD3; // Supervisor mode, IRQ and FIQ masked, ARM state
    cycles_ = 0;
}

uint8_t* TinyArm::bytes_at(uint32_t address, uint32_t length) {
    for (auto [base, bytes] : {std::pair{flash_base, flash_.data()}, {ram_base, ram_.data()}})
        if (address >= base && uint64_t(address) + length <= base + region_size)
            return bytes + (address - base);
    return nullptr;
}

bool TinyArm::read_memory(uint32_t address, std::span<uint8_t> bytes) {
    const uint8_t* from = bytes_at(address, bytes.size());
    if (from == nullptr) return false;
    std::memcpy(bytes.data(), from, bytes.size());
    return true;
}

bool TinyArm::write_memory(uint32_t address, std::span<const uint8_t> bytes) {
    uint8_t* to = bytes_at(address, bytes.size());
    if (to == nullptr) return false;
    std::memcpy(to, bytes.data(), bytes.size());
    return true;
}

StopReason TinyArm::resume(const StopPoints& points, const std::function<bool()>& stop_requested) {
    for (bool first = true;; first = false) {
        if (!first && points.breakpoint_at(registers_[15])) return StopReason::breakpoint();
        if (stop_requested()) return StopReason::interrupted();
        if (auto stop = execute(points)) return *stop;
    }
}

StopReason TinyArm::step(const StopPoints& points) {
    return execute(points).value_or(StopReason::step());
}

std::optional<StopReason> TinyArm::execute(const StopPoints& points) {
    uint32_t& pc = registers_[15];
    uint32_t insn;
    if (!read_memory(pc, std::span(reinterpret_cast<uint8_t*>(&insn), 4)))
        return StopReason::fault(fault_text("prefetch abort:", pc, pc));
    if (insn >> 28 != 0xE) return StopReason::fault(fault_text("condition not AL:", insn, pc));
    ++cycles_;
    const unsigned rd = (insn >> 12) & 15, rn = (insn >> 16) & 15;
    if ((insn & 0x0E000000) == 0x02000000) { // data processing, immediate operand
        const uint32_t imm = rotate_right(insn & 0xFF, 2 * ((insn >> 8) & 15));
        const unsigned opcode = (insn >> 21) & 15;
        if (opcode == 0xD)
            registers_[rd] = imm; // MOV
        else if (opcode == 0x4)
            registers_[rd] = registers_[rn] + imm; // ADD
        else
            return StopReason::fault(fault_text("undefined:", insn, pc));
        pc += 4;
        return std::nullopt;
    }
    if ((insn & 0x0F600000) == 0x05000000) { // LDR/STR word, immediate offset, no write-back
        const bool load = (insn >> 20) & 1, up = (insn >> 23) & 1;
        const uint32_t address = registers_[rn] + (up ? (insn & 0xFFF) : -(insn & 0xFFF));
        uint8_t* word = bytes_at(address, 4);
        if (word == nullptr) return StopReason::fault(fault_text("data abort at", address, pc));
        if (load)
            std::memcpy(&registers_[rd], word, 4);
        else
            std::memcpy(word, &registers_[rd], 4);
        pc += 4;
        if (const auto hit = points.watch_hit(address, 4, !load))
            return StopReason::watchpoint(*hit);
        return std::nullopt;
    }
    if ((insn & 0x0F000000) == 0x0A000000) { // B
        const int32_t offset = static_cast<int32_t>(insn << 8) >> 6;
        pc += 8 + offset;
        return std::nullopt;
    }
    if ((insn & 0x0F000000) == 0x0F000000) // SWI: the program's end, r0 its exit code
        return StopReason::exited(static_cast<int>(registers_[0]));
    return StopReason::fault(fault_text("undefined:", insn, pc));
}

} // namespace sim::gdb
