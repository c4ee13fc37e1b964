// The virtual board: the AT91SAM7X256's peripheral models at their data-sheet addresses and
// the parts around the chip, wired as on the board (PMC clocks to the PIOs and USARTs, the
// USARTs' pins on PIOA, the LCD controller on PIOA's control pins and PIOB's data pins), with
// one device context (time base, scheduler, event log, halt line) that every model shares.
// Whoever runs the firmware (the CPU, or HostBoard on the host) brings the scheduler's time up
// to the cycle of each register access before making it, so devices time from now().
#pragma once

#include "lcd/tftlcd_functions.h"
#include "sim/core/bus.h"
#include "sim/core/device_context.h"
#include "sim/devices/aic.h"
#include "sim/devices/boot_rom.h"
#include "sim/devices/dbgu.h"
#include "sim/devices/memory_controller.h"
#include "sim/devices/pio.h"
#include "sim/devices/pit.h"
#include "sim/devices/pmc.h"
#include "sim/devices/rstc.h"
#include "sim/devices/usart.h"
#include "sim/devices/watchdog.h"
#include "sim/parts/boot_monitor.h"
#include "sim/parts/lcd_controller.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

class Board {
  public:
    // The TFT module's control lines on PIOA, where the firmware's driver has them (RST, RS,
    // CS, WR, RD on PA26-PA30).
    static constexpr LcdController::ControlPins lcd_control_pins{
        1u << TFTLCD_RST, 1u << TFTLCD_RS, 1u << TFTLCD_CS, 1u << TFTLCD_WR, 1u << TFTLCD_RD};

    // One region of the peripheral space and the model behind it, known by the model's name.
    struct Region {
        uint32_t base;
        uint32_t size;
        Device* model;
    };

    Board(); // every device at its reset state, wired together
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    // The board's peripheral memory map, the system controller's peripherals first (the
    // most often reached).
    const std::vector<Region>& memory_map() const { return memory_map_; }
    // The region of the model named `name` ("WDT", "PIOA"); SimError if there is none.
    const Region& region(std::string_view name) const;
    // The reset controller's peripheral reset: every model of the memory map at its reset
    // state, pins and clocks changing as that makes them. The parts off the chip keep theirs:
    // the LCD its GRAM and registers until the firmware drives its RST line.
    void reset_peripherals();
    // The reset the reset controller gives (DeviceContext's reset bits): the peripherals'
    // reset as above; with the processor's, the boot ROM's monitor starts over when the board
    // boots from the ROM.
    void reset_for(uint32_t what);
    // Whether a reset now starts the boot ROM: the flash's boot bit (GPNVM2) is clear, or the
    // flash is blank.
    bool boots_from_rom() const;

    Bus& bus() { return bus_; }
    const Bus& bus() const { return bus_; }
    DeviceContext& context() { return context_; }
    Scheduler& scheduler() { return context_.scheduler(); }
    const Scheduler& scheduler() const { return context_.scheduler(); }
    const MasterClock& clock() const { return context_.clock(); }

    // Master clock now: 32768 Hz after reset, 47923200 Hz after the firmware's start-up.
    uint64_t mck_hz() const { return context_.clock().hz(); }
    // Emulated seconds since reset, integrated across clock changes.
    double seconds() const { return context_.clock().seconds(); }
    unsigned flash_wait_states() const { return mc_.flash_wait_states(); }

    Pmc& pmc() { return pmc_; }
    Pio& pioa() { return pioa_; }
    Pio& piob() { return piob_; }
    Usart& usart0() { return usart0_; }
    Usart& usart1() { return usart1_; }
    Dbgu& dbgu() { return dbgu_; }
    BootMonitor& boot_monitor() { return boot_monitor_; }
    LcdController& lcd() { return lcd_; }
    const LcdController& lcd() const { return lcd_; }
    Watchdog& watchdog() { return watchdog_; }
    Rstc& rstc() { return rstc_; }
    MemoryController& mc() { return mc_; }
    const MemoryController& mc() const { return mc_; }
    Aic& aic() { return aic_; }
    Pit& pit() { return pit_; }

    // Event log (the CLI's --log): the models' events as values; no sink = dropped.
    void set_log(std::function<void(const Event&)> sink) { context_.set_log(std::move(sink)); }

    // Set by a device outside a register access when the board must stop ("watchdog reset").
    const std::optional<std::string>& halt_reason() const { return context_.halt_reason(); }

  private:
    DeviceContext context_;
    Bus bus_;

    Pmc pmc_;
    Rstc rstc_;
    Watchdog watchdog_;
    MemoryController mc_;
    Aic aic_;
    Pit pit_;
    Pio pioa_;
    Pio piob_;
    Usart usart0_;
    Usart usart1_;
    Dbgu dbgu_;
    BootRom boot_rom_;
    LcdController lcd_;
    BootMonitor boot_monitor_;

    std::vector<Region> memory_map_;
};

} // namespace sim
