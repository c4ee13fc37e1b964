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

  protected:
    // For models: an offset they do not implement is an error naming the register's address.
    [[noreturn]] void unmodelled(uint32_t offset, const char* access) const;
};

std::string hex32(uint32_t value);

} // namespace sim
