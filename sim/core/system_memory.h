// The memory that a bus master other than the CPU reaches (the peripherals' DMA channels): the
// same flash and RAM the CPU sees, given by whoever holds them (the CPU), byte by byte.
#pragma once

#include <cstdint>
#include <optional>

namespace sim {

class SystemMemory {
  public:
    // False / nullopt where no memory answers (a write to flash, an address outside both).
    virtual bool write8(uint32_t address, uint8_t value) = 0;
    virtual std::optional<uint8_t> read8(uint32_t address) const = 0;
    // What was just written there may be run as code (a routine a monitor uploaded): whoever
    // runs code forgets what it made of the bytes before.
    virtual void code_written(uint32_t /*address*/, uint32_t /*size*/) {}

  protected:
    ~SystemMemory() = default;
};

} // namespace sim
