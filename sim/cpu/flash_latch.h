// A CPU store into the flash window goes to the flash controller's page latch, as on the chip;
// the engine has put it into the flash's bytes as well, which get their word back before the
// next block and before the next read of the flash.
#pragma once

#include "sim/cpu/engine.h"
#include "sim/devices/flash_controller.h"

#include <array>
#include <cstdint>
#include <optional>

namespace sim {

class FlashLatch {
  public:
    // engine and flash: the CPU's and the board's, which outlive the latch.
    FlashLatch(Engine& engine, FlashController& flash) : engine_(engine), flash_(flash) {}

    // The engine's write-protect fault of a store: false when it is no store into the flash
    // window (a fault then), true when the controller's latch took it.
    bool latch_store(uint32_t address, unsigned size, uint32_t value);
    // The flash's bytes as they were before the last store. Inline: asked at every block and
    // every data read of the flash.
    void put_back() {
        if (latched_) put_back_latched();
    }

  private:
    [[gnu::noinline]] void put_back_latched();

    struct LatchedStore {
        uint32_t address;
        unsigned size;
        std::array<uint8_t, 8> old;
    };
    Engine& engine_;
    FlashController& flash_;
    std::optional<LatchedStore> latched_;
};

} // namespace sim
