// Wiring of the virtual board: the memory map, the clock subscriptions, the USARTs on their
// port pins and the LCD controller on its pins.
#include "board.h"

#include "board/AT91SAM7X256.h"

#include <string>

namespace sim {

static_assert(TFTLCD_CONTROLPORT_A && TFTLCD_DATAPORT_B && TFTLCD_DATAPORT_OFFSET == 0,
              "the board wires the LCD's control lines to PIOA and D0-15 to PIOB's bits 15:0");

Board::Board()
    : pmc_(context_), rstc_(context_), watchdog_(context_), mc_(context_), pit_(context_),
      pioa_(context_, "PIOA"), piob_(context_, "PIOB"),
      usart0_(context_, "USART0", pioa_, PA_RXD0, PA_TXD0),
      usart1_(context_, "USART1", pioa_, PA_RXD1, PA_TXD1), dbgu_(context_, pioa_),
      lcd_(context_, pioa_, lcd_control_pins, piob_),
      boot_monitor_(context_, bus_, dbgu_, boot_rom_, mc_.flash()),
      memory_map_{
          {AIC_BASE, 0x200, &aic_},        {PIOA_BASE, 0x200, &pioa_},
          {PIOB_BASE, 0x200, &piob_},      {PMC_BASE, 0x100, &pmc_},
          {RSTC_BASE, 0x10, &rstc_},       {WDT_BASE, 0x10, &watchdog_},
          {PIT_BASE, 0x10, &pit_},         {MC_BASE, 0x100, &mc_},
          {USART0_BASE, 0x4000, &usart0_}, {USART1_BASE, 0x4000, &usart1_},
          {DBGU_BASE, 0x200, &dbgu_},      {ROM_CALL, 0x10, &boot_rom_},
      } {
    for (const Region& r : memory_map_)
        bus_.attach(r.base, r.size, *r.model);

    // The time base first: whoever hears of the change after it sees the new clock.
    pmc_.on_master_clock([this](uint64_t hz) { context_.clock().change(hz); });
    pmc_.on_master_clock([this](uint64_t) { watchdog_.clock_changed(); });
    pmc_.on_peripheral_clocks([this](uint32_t pcsr) {
        auto on = [pcsr](uint32_t id) { return ((pcsr >> id) & 1u) != 0; };
        pioa_.set_clock(on(ID_PIOA));
        piob_.set_clock(on(ID_PIOB));
        usart0_.set_clock(on(ID_US0));
        usart1_.set_clock(on(ID_US1));
    });
}

void Board::reset_peripherals() {
    // The clocks first: a port whose clock stops keeps its last sample, which its own reset
    // then clears.
    pmc_.reset();
    for (const Region& r : memory_map_)
        if (r.model != &pmc_) r.model->reset();
    boot_monitor_.reset();
}

void Board::reset_for(uint32_t what) {
    if (what & DeviceContext::reset_peripherals) {
        reset_peripherals();
    } else if (what & DeviceContext::reset_processor) {
        boot_rom_.reset();
        boot_monitor_.reset();
    }
    if ((what & DeviceContext::reset_processor) && boots_from_rom()) boot_monitor_.start();
}

bool Board::boots_from_rom() const {
    const FlashController& flash = mc_.flash();
    if ((flash.nvm().gpnvm & FlashController::gpnvm_boot_from_flash) == 0) return true;
    for (const uint8_t b : flash.bytes())
        if (b != FlashController::erased_byte) return false;
    return true;
}

const Board::Region& Board::region(std::string_view name) const {
    for (const Region& r : memory_map_)
        if (name == r.model->name()) return r;
    throw SimError("no peripheral named " + std::string(name) + " on the board");
}

} // namespace sim
