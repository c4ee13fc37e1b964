// The periodic interval timer as a clock of tenths of a second: its period is a tenth, and
// PICNT counts the periods since the last read of PIT_PIVR, up to 4095 of them (409 s), so a
// caller that looks at least every few minutes misses none.
#include "board/interval_timer.h"

#include "board/AT91SAM7X256.h"
#include "board/reg.h"

namespace {

// 47923200 Hz / 16 / 10 = 299520 counter steps a tenth; the counter wraps after PIV + 1.
constexpr uint32_t master_clock_hz = 47923200;
constexpr uint32_t tenth_piv = master_clock_hz / PIT_PRESCALER / PIT_TICKS_PER_SECOND - 1;
static_assert(tenth_piv <= PIT_MR_PIV_MASK, "a tenth must fit the 20-bit counter");

bool started = false;
uint32_t ticks = 0;

} // namespace

bool pit_tick_pending() {
    return (reg_read(PIT_SR) & PIT_SR_PITS) != 0;
}

uint32_t pit_ticks() {
    if (!started) {
        started = true;
        reg_write(PIT_MR, PIT_MR_PITEN | tenth_piv); // no interrupt: PITIEN stays 0
    }
    if (pit_tick_pending())
        ticks += (reg_read(PIT_PIVR) & PIT_PIVR_PICNT_MASK) >> PIT_PIVR_PICNT_SHIFT;
    return ticks;
}
