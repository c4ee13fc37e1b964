// Wiring of the virtual board: the peripheral regions on the bus, the clock gates, the LCD on
// its pins, and the bookkeeping that turns master-clock cycles into emulated seconds.
#include "board.h"

#include <cmath>

namespace sim {

namespace {
// Peripheral regions: base and extent of each peripheral's address space.
constexpr uint32_t aic_base = 0xFFFFF000, aic_size = 0x200;
constexpr uint32_t pioa_base = 0xFFFFF400, piob_base = 0xFFFFF600, pio_size = 0x200;
constexpr uint32_t pmc_base = 0xFFFFFC00, pmc_size = 0x100;
constexpr uint32_t rstc_base = 0xFFFFFD00, rstc_size = 0x10;
constexpr uint32_t wdt_base = 0xFFFFFD40, wdt_size = 0x10;
constexpr uint32_t mc_base = 0xFFFFFF00, mc_size = 0x100;
constexpr uint32_t usart0_base = 0xFFFC0000, usart1_base = 0xFFFC4000, usart_size = 0x4000;

// Peripheral identifiers (bits of PMC_PCSR) and the USART pins on port A.
constexpr unsigned id_pioa = 2, id_piob = 3, id_us0 = 6, id_us1 = 7;
constexpr uint32_t pa_rxd0 = 1u << 0, pa_txd0 = 1u << 1, pa_rxd1 = 1u << 5, pa_txd1 = 1u << 6;
} // namespace

Board::Board()
    : pmc_(*this), rstc_(*this), watchdog_(*this), pioa_(*this, "PIOA"), piob_(*this, "PIOB"),
      usart0_(*this, "USART0", id_us0, pa_rxd0, pa_txd0),
      usart1_(*this, "USART1", id_us1, pa_rxd1, pa_txd1), lcd_(*this, pioa_, piob_) {
    bus_.attach(aic_base, aic_size, aic_);
    bus_.attach(pioa_base, pio_size, pioa_);
    bus_.attach(piob_base, pio_size, piob_);
    bus_.attach(pmc_base, pmc_size, pmc_);
    bus_.attach(rstc_base, rstc_size, rstc_);
    bus_.attach(wdt_base, wdt_size, watchdog_);
    bus_.attach(mc_base, mc_size, mc_);
    bus_.attach(usart0_base, usart_size, usart0_);
    bus_.attach(usart1_base, usart_size, usart1_);
}

double Board::seconds_at(Cycles c) const {
    // Signed: a cycle before the last change is extrapolated back at today's clock.
    auto since = static_cast<int64_t>(c - clock_since_);
    return seconds_since_ + static_cast<double>(since) / static_cast<double>(clock_hz_);
}

Cycles Board::cycles_after_seconds(double s) const {
    return scheduler_.now() + static_cast<Cycles>(std::ceil(s * static_cast<double>(mck_hz())));
}

Cycles Board::slow_clock_cycles(uint64_t n) const {
    return (n * mck_hz() + Pmc::slow_clock_hz - 1) / Pmc::slow_clock_hz;
}

void Board::halt(std::string reason) {
    if (!halt_reason_) halt_reason_ = std::move(reason);
}

void Board::master_clock_changed() {
    Cycles now = scheduler_.now();
    seconds_since_ = seconds_at(now);
    clock_since_ = now;
    clock_hz_ = mck_hz();
    watchdog_.clock_changed();
}

void Board::peripheral_clocks_changed() {
    pioa_.set_clock(pmc_.peripheral_clock(id_pioa));
    piob_.set_clock(pmc_.peripheral_clock(id_piob));
    usart0_.set_clock(pmc_.peripheral_clock(id_us0));
    usart1_.set_clock(pmc_.peripheral_clock(id_us1));
}

} // namespace sim
