// The virtual board: every peripheral model of the AT91SAM7X256 at its data-sheet address,
// wired together as on the board (PMC clocks to PIO and USARTs, PIOA/PIOB pins to the LCD
// controller), with one time base in master-clock cycles and an event log. The device models
// (sim/devices) are built into the library sim_core with this file; no separate library.
// Whoever runs the firmware (the CPU, or HostBoard on the host) brings the scheduler's time up
// to the cycle of each register access before making it, so devices time from now().
#pragma once

#include "sim/core/bus.h"
#include "sim/core/scheduler.h"
#include "sim/devices/aic.h"
#include "sim/devices/lcd_controller.h"
#include "sim/devices/memory_controller.h"
#include "sim/devices/pio.h"
#include "sim/devices/pmc.h"
#include "sim/devices/rstc.h"
#include "sim/devices/usart.h"
#include "sim/devices/watchdog.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sim {

class Board {
  public:
    Board(); // every device at its reset state, wired together
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    Bus& bus() { return bus_; }
    Scheduler& scheduler() { return scheduler_; }
    const Scheduler& scheduler() const { return scheduler_; }

    // Master clock now: 32768 Hz after reset, 47923200 Hz after the firmware's start-up.
    uint64_t mck_hz() const { return pmc_.master_clock_hz(); }
    // Emulated seconds since reset, integrated across clock changes.
    double seconds() const { return seconds_at(scheduler_.now()); }
    // The same for a cycle count at or after the last clock change.
    double seconds_at(Cycles c) const;
    // The cycle at which `s` more emulated seconds have passed, at today's clock.
    Cycles cycles_after_seconds(double s) const;
    // Master-clock cycles that n slow-clock cycles take at today's clock (rounded up).
    Cycles slow_clock_cycles(uint64_t n) const;
    unsigned flash_wait_states() const { return mc_.flash_wait_states(); }

    Pmc& pmc() { return pmc_; }
    Pio& pioa() { return pioa_; }
    Pio& piob() { return piob_; }
    Usart& usart0() { return usart0_; }
    Usart& usart1() { return usart1_; }
    LcdController& lcd() { return lcd_; }
    Watchdog& watchdog() { return watchdog_; }
    Rstc& rstc() { return rstc_; }
    MemoryController& mc() { return mc_; }
    Aic& aic() { return aic_; }

    // Event log (the CLI's --log): devices report notable events as text lines, such as
    // "PMC: PLL locked at 95846400 Hz"; no sink = dropped. A sink that wants times stamps the
    // lines with seconds().
    void set_log(std::function<void(std::string_view line)> sink) { log_ = std::move(sink); }
    void log(std::string_view line) const {
        if (log_) log_(line);
    }

    // Set by a device outside a register access when the board must stop ("watchdog reset").
    const std::optional<std::string>& halt_reason() const { return halt_reason_; }
    void halt(std::string reason);

    // For the PMC: the master clock now runs at its new frequency; the peripheral clock
    // gates changed.
    void master_clock_changed();
    void peripheral_clocks_changed();

  private:
    Scheduler scheduler_;
    Bus bus_;
    std::function<void(std::string_view)> log_;
    std::optional<std::string> halt_reason_;
    // The clock in force since clock_since_ (cycle), when seconds_since_ had passed.
    Cycles clock_since_ = 0;
    double seconds_since_ = 0;
    uint64_t clock_hz_ = Pmc::slow_clock_hz;

    Pmc pmc_;
    Rstc rstc_;
    Watchdog watchdog_;
    MemoryController mc_;
    Aic aic_;
    Pio pioa_;
    Pio piob_;
    Usart usart0_;
    Usart usart1_;
    LcdController lcd_;
};

} // namespace sim
