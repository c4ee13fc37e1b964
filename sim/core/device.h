// What every peripheral model of the virtual board is to the bus: registers reached by offset
// from the peripheral's base. Models know nothing of the CPU engine, so host unit tests of the
// firmware drive them unchanged.
#pragma once

#include "sim/core/stored_registers.h"

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace sim {

// A fault of the emulated board or of the firmware's use of it (an access to an address with
// no model, a register that is not modelled, a wait that can never end). Front ends report it
// as one line, with the PC added where the CPU knows it.
struct SimError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// How the firmware may reach a register.
enum class Access : uint8_t { read_only = 1, write_only = 2, read_write = 3 };

// One register of a model, described once: its offset, data-sheet name, access and value
// after reset; `count` words from offset for a bank of like registers (AIC_SMR0-31).
struct Register {
    uint32_t offset;
    const char* name;
    Access access;
    uint32_t reset = 0;
    uint32_t count = 1;
};

// A model's register table, made from its peripheral's register list in board/regs/:
//     constexpr uint32_t register_base = PMC_BASE;
//     constexpr Register register_table[] = {PMC_REGISTERS(SIM_REGISTER)};
//     Pmc::Pmc(...) : Device(register_table, register_base) ...
// Each row X(name, access, reset value) becomes a Register at `name` less `register_base`, a
// constant of the model's file: its peripheral's base where the names are addresses, 0 where
// they are offsets already (a peripheral the chip has more than one of). A bank row
// X(name, access, reset value, count) starts at name##0.
#define SIM_REGISTER(name, access, reset)                                                          \
    ::sim::Register{(name)-register_base, #name, ::sim::Access::access, reset},
#define SIM_REGISTER_BANK(name, access, reset, count)                                              \
    ::sim::Register{(name##0) - register_base, #name, ::sim::Access::access, reset, count},

// The registers of a model live here, a word each, at their reset values from the table's rows
// (StoredRegisters): a register that only stores needs nothing of the model, whose own code
// handles the registers with behaviour (side effects, computed reads) and keeps in the stored
// words whatever those read back.
class Device {
  public:
    // registers: the model's table, which must outlive it; register_base: the base its names
    // are less (see SIM_REGISTER).
    Device(std::span<const Register> registers, uint32_t register_base);
    virtual ~Device() = default;
    virtual const char* name() const = 0;
    // The reset controller's peripheral reset: the registers at their reset values
    // (reset_registers, all a model without other state needs) and nothing of the model's left
    // scheduled; its pins and clocks change as that makes them.
    virtual void reset() { reset_registers(); }

    // An access from the bus: checked against the register table (a register the model does
    // not have, a read of a write-only one, a write of a read-only one are errors naming the
    // register), then handed to the model. offset: from the peripheral's base, 32-bit aligned.
    uint32_t read32(uint32_t offset) {
        if (!allows(offset, Access::read_only)) refuse(offset, "read");
        return read(offset);
    }
    void write32(uint32_t offset, uint32_t value) {
        if (!allows(offset, Access::write_only)) refuse(offset, "write");
        write(offset, value);
    }

    const std::span<const Register>& registers() const { return registers_; }
    // The register at offset, nullptr if none.
    const Register* find_register(uint32_t offset) const;
    // Its data-sheet name (for diagnostics), nullptr if none.
    const char* register_name(uint32_t offset) const;

    // Where the bus placed the device (0 until attached).
    uint32_t base() const { return base_; }
    // "USART0 US_CSR (0xFFFC0014)": a register for messages.
    std::string describe(uint32_t offset) const;

  protected:
    // The model's side of an access the table allows; a model handles its registers with
    // behaviour and hands the others on to these, which store.
    virtual uint32_t read(uint32_t offset) { return stored_.at_offset(offset); }
    virtual void write(uint32_t offset, uint32_t value) { stored_.at_offset(offset) = value; }

    // The stored value of register `name`, named as the model's table names it.
    uint32_t& reg(uint32_t name) { return stored_[name]; }
    uint32_t reg(uint32_t name) const { return stored_[name]; }
    StoredRegisters& stored() { return stored_; }
    // Every register back at its reset value, from the table's rows in one pass.
    void reset_registers() { stored_.reset(); }

  private:
    friend class Bus;
    [[noreturn]] void unmodelled(uint32_t offset, const char* access) const;
    bool allows(uint32_t offset, Access access) const {
        const uint32_t word = offset / 4;
        return word < access_.size() && (access_[word] & static_cast<uint8_t>(access)) != 0;
    }
    [[noreturn, gnu::cold]] void refuse(uint32_t offset, const char* access) const;

    std::span<const Register> registers_;
    StoredRegisters stored_;
    std::vector<uint8_t> access_; // by word offset: the Access bits, 0 for no register
    uint32_t base_ = 0;
};

std::string hex32(uint32_t value);

} // namespace sim
