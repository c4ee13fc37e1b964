// Model of the periodic interval timer (PIT) in the system controller: a 20-bit counter CPIV at
// master clock / 16 that runs from 0 to PIV and back to 0, counting each wrap in the 12-bit
// PICNT and in the status bit PITS.
#pragma once

#include "board/AT91SAM7X256.h"
#include "sim/core/device.h"
#include "sim/core/device_context.h"
#include "sim/core/scheduler.h"

#include <cstdint>

namespace sim {

class Pit final : public Device {
  public:
    // Offsets from PIT_BASE.
    static constexpr uint32_t MR = PIT_MR - PIT_BASE, SR = PIT_SR - PIT_BASE;
    static constexpr uint32_t PIVR = PIT_PIVR - PIT_BASE, PIIR = PIT_PIIR - PIT_BASE;

    explicit Pit(DeviceContext& context);
    ~Pit() override;
    Pit(const Pit&) = delete;
    Pit& operator=(const Pit&) = delete;

    const char* name() const override { return "PIT"; }
    void reset() override;

  private:
    uint32_t read(uint32_t offset) override;
    void write(uint32_t offset, uint32_t value) override;
    uint32_t piv() const { return reg(PIT_MR) & PIT_MR_PIV_MASK; }
    uint32_t cpiv() const;
    uint32_t value() const;
    void schedule_wrap();
    void wrap();

    DeviceContext& context_;
    bool counting_ = false;
    Cycles period_start_ = 0; // the cycle at which CPIV was last 0
    bool wrap_at_piv_ = true; // the coming wrap is the one after PIV (not the 20-bit one)
    uint32_t picnt_ = 0;
    bool pits_ = false;
    Scheduler::EventId wrap_event_ = 0;
};

} // namespace sim
