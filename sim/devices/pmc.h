// Model of the AT91SAM7X256 power management controller with its clock generator (CKGR):
// peripheral and system clock gates, main oscillator, PLL and the master clock selection,
// with the start-up counts of the oscillator and the PLL timed in slow-clock cycles.
#pragma once

#include "board/regs/pmc.h"
#include "sim/core/device.h"
#include "sim/core/device_context.h"
#include "sim/core/scheduler.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace sim {

class Pmc final : public Device {
  public:
    static constexpr uint64_t slow_clock_hz = MasterClock::slow_clock_hz;
    static constexpr uint64_t crystal_hz = 18432000; // the board's main oscillator

    explicit Pmc(DeviceContext& context);

    const char* name() const override { return "PMC"; }
    void reset() override;

    bool peripheral_clock(unsigned id) const { return (pcsr() >> id) & 1u; }
    uint32_t pcsr() const { return reg(PMC_PCSR); }
    uint64_t master_clock_hz() const { return mck_hz_; }
    uint64_t main_clock_hz() const { return status(PMC_SR_MOSCS) ? crystal_hz : 0; }
    // PLL output: main clock / DIV * (MUL + 1); 0 while DIV or MUL is 0 (PLL off).
    uint64_t pll_hz() const;

    // Subscriptions, called in the order made: the master clock runs at a new frequency
    // from now on; the peripheral clock gates (PMC_PCSR) changed.
    void on_master_clock(std::function<void(uint64_t hz)> subscriber) {
        master_clock_subscribers_.push_back(std::move(subscriber));
    }
    void on_peripheral_clocks(std::function<void(uint32_t pcsr)> subscriber) {
        peripheral_clock_subscribers_.push_back(std::move(subscriber));
    }

  private:
    uint32_t read(uint32_t offset) override;
    void write(uint32_t offset, uint32_t value) override;
    enum class Source { slow, main, pll };
    static Source source_of(uint32_t mckr);
    uint64_t source_hz(Source source) const;
    bool source_running(Source source) const;
    // PMC_SR's bits are stored, set and cleared as the oscillator, PLL and switch get on.
    bool status(uint32_t bit) const { return (reg(PMC_SR) & bit) != 0; }
    void set_status(uint32_t bit, bool on);
    void set_peripheral_clocks(uint32_t pcsr);
    void publish_peripheral_clocks();
    void schedule_switch();
    void finish_switch();
    void retry_switch();

    DeviceContext& context_;
    bool switch_waiting_ = false; // MCKR selects a source that does not run yet
    uint64_t mck_hz_ = slow_clock_hz;
    Scheduler::EventId mosc_event_ = 0, pll_event_ = 0, mck_event_ = 0;
    std::vector<std::function<void(uint64_t)>> master_clock_subscribers_;
    std::vector<std::function<void(uint32_t)>> peripheral_clock_subscribers_;
};

} // namespace sim
