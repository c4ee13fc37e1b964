// The engine's flash and RAM as the peripherals' DMA channels reach them, given to the board's
// device context for the port's life, and the bus cycles the channels take from the processor.
#pragma once

#include "sim/core/device_context.h"
#include "sim/core/system_memory.h"
#include "sim/cpu/engine.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace sim {

class DmaPort final : public SystemMemory {
  public:
    DmaPort(DeviceContext& context, Engine& engine) : context_(context), engine_(engine) {
        context_.set_memory(this);
    }
    ~DmaPort() { context_.set_memory(nullptr); }
    DmaPort(const DmaPort&) = delete;
    DmaPort& operator=(const DmaPort&) = delete;

    // A channel writes RAM as the CPU's own stores do, minus the engine's checks for code
    // written (the channels fill buffers, never code); it reads flash and RAM.
    bool write8(uint32_t address, uint8_t value) override;
    std::optional<uint8_t> read8(uint32_t address) const override;
    // A routine a monitor uploaded: whoever costs the code forgets what it made of the bytes.
    void code_written(uint32_t address, uint32_t size) override {
        if (code_written_) code_written_(address, size);
    }
    void on_code_written(std::function<void(uint32_t, uint32_t)> f) {
        code_written_ = std::move(f);
    }

    // The bus cycles the channels took since the last look, which the processor waits through
    // (sim/devices/pdc.h).
    unsigned take_cycles() {
        const Cycles taken = context_.bus_taken() - counted_;
        if (taken == 0) return 0; // most accesses: no transfer since the last
        counted_ += taken;
        return static_cast<unsigned>(taken);
    }

  private:
    DeviceContext& context_;
    Engine& engine_;
    Cycles counted_ = 0; // of the context's count, those taken already
    std::function<void(uint32_t, uint32_t)> code_written_;
};

} // namespace sim
