// Model of the AT91SAM7X256 watchdog timer (WDT): a 12-bit down-counter at slow clock / 128,
// on after reset, whose mode register accepts one write; an underflow with WDRSTEN resets the
// board, which the virtual board reports as a halt.
#pragma once

#include "board/regs/wdt.h"
#include "sim/core/device.h"
#include "sim/core/device_context.h"
#include "sim/core/scheduler.h"

#include <cstdint>

namespace sim {

class Watchdog final : public Device {
  public:
    explicit Watchdog(DeviceContext& context);

    const char* name() const override { return "WDT"; }
    void reset() override;

    bool enabled() const { return (reg(WDTC_WDMR) & WDTC_WDMR_WDDIS) == 0; }
    // The master clock changed: the counter runs from the slow clock, so its expiry moves.
    void clock_changed();

  private:
    uint32_t read(uint32_t offset) override;
    void write(uint32_t offset, uint32_t value) override;
    void restart();
    void schedule();
    void expire();
    void fault(const char* why);

    DeviceContext& context_;
    bool mr_written_ = false;
    double restarted_at_ = 0; // emulated seconds when the counter was last loaded with WDV
    Scheduler::EventId event_ = 0;
};

} // namespace sim
