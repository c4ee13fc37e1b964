// What every peripheral model of the virtual board is to the bus: registers reached by offset
// from the peripheral's base. Models know nothing of the CPU engine, so host unit tests of the
// firmware drive them unchanged.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace sim {

// A fault of the emulated board or of the firmware's use of it (an access to an address with
// no model, a register that is not modelled, a wait that can never end). Front ends report it
// as one line, with the PC added where the CPU knows it.
struct SimError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Device {
  public:
    virtual ~Device() = default;
    virtual const char* name() const = 0;
    // offset: byte offset from the peripheral's base, 32-bit aligned.
    virtual uint32_t read(uint32_t offset) = 0;
    virtual void write(uint32_t offset, uint32_t value) = 0;
    // The data-sheet name of the register at offset (for diagnostics), nullptr if none.
    virtual const char* register_name(uint32_t offset) const {
        (void)offset;
        return nullptr;
    }

    // Where the bus placed the device (0 until attached).
    uint32_t base() const { return base_; }
    // "USART0 US_CSR (0xFFFC0014)": a register for messages.
    std::string describe(uint32_t offset) const;

  protected:
    // For models: an offset they do not implement is an error naming the register's address.
    [[noreturn]] void unmodelled(uint32_t offset, const char* access) const;
    // A read of a register that can only be written, a write of one that can only be read.
    [[noreturn]] void write_only(uint32_t offset) const;
    [[noreturn]] void read_only(uint32_t offset) const;

  private:
    friend class Bus;
    uint32_t base_ = 0;
};

// A table entry naming one register of a model.
struct RegisterName {
    uint32_t offset;
    const char* name;
};

// Looks offset up in a model's table of register names.
template <std::size_t N>
constexpr const char* find_register_name(const RegisterName (&table)[N], uint32_t offset) {
    for (const RegisterName& r : table)
        if (r.offset == offset) return r.name;
    return nullptr;
}

std::string hex32(uint32_t value);

} // namespace sim
