// Model of the AT91SAM7X256 memory controller's flash interface: the flash mode register
// (wait states, the microsecond cycle count, no erase before programming) and the embedded
// flash controller behind the command and status registers. Remap and abort status are not
// modelled.
#pragma once

#include "board/regs/mc.h"
#include "sim/core/device.h"
#include "sim/core/device_context.h"
#include "sim/devices/flash_controller.h"

#include <cstdint>

namespace sim {

class MemoryController final : public Device {
  public:
    explicit MemoryController(DeviceContext& context);

    const char* name() const override { return "MC"; }
    void reset() override;

    // FWS: extra wait states of a flash read (0 after reset). Kept apart from the register,
    // as the CPU asks at every block it enters.
    unsigned flash_wait_states() const { return wait_states_; }

    FlashController& flash() { return flash_; }
    const FlashController& flash() const { return flash_; }

  private:
    uint32_t read(uint32_t offset) override;
    void write(uint32_t offset, uint32_t value) override;
    void update_wait_states() {
        wait_states_ = (reg(MC_FMR) & MC_FMR_FWS_MASK) >> MC_FMR_FWS_SHIFT;
    }

    FlashController flash_;
    unsigned wait_states_ = 0;
};

} // namespace sim
