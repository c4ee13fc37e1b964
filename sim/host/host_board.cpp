// Busy-wait detection and time skipping of the host build's board.
#include "host_board.h"

#include "board/AT91SAM7X256.h"

namespace sim {

namespace {
// The reset sequence of the firmware's start-up: flash wait state, watchdog off, oscillator,
// PLL and master clock, each wait on a PMC_SR bit.
struct StartStep {
    uint32_t addr, value, wait_mask;
};
constexpr StartStep start_up[] = {
    {RSTC_MR, RSTC_KEY | (4u << RSTC_MR_ERSTL_SHIFT) | RSTC_MR_URSTEN, 0}, // user reset enabled
    {MC_FMR, (50u << MC_FMR_FMCN_SHIFT) | MC_FMR_FWS_1WS, 0},              // one wait state
    {WDTC_WDMR, WDTC_WDMR_WDDIS, 0},                                       // watchdog off
    {CKGR_MOR, (6u << CKGR_MOR_OSCOUNT_SHIFT) | CKGR_MOR_MOSCEN, PMC_SR_MOSCS},
    // 18432000 / 5 * 26
    {CKGR_PLLR,
     (25u << CKGR_PLLR_MUL_SHIFT) | (28u << CKGR_PLLR_PLLCOUNT_SHIFT) | (5u << CKGR_PLLR_DIV_SHIFT),
     PMC_SR_LOCK},
    {PMC_MCKR, PMC_MCKR_PRES_CLK_2, PMC_SR_MCKRDY},                        // prescaler 2
    {PMC_MCKR, PMC_MCKR_PRES_CLK_2 | PMC_MCKR_CSS_PLL_CLK, PMC_SR_MCKRDY}, // PLL
};
} // namespace

HostBoard::HostBoard(Start start) {
    if (start == Start::reset) return;
    for (const StartStep& s : start_up) {
        write32(s.addr, s.value);
        while ((read32(PMC_SR) & s.wait_mask) != s.wait_mask) {
        }
    }
}

uint32_t HostBoard::read32(uint32_t addr) {
    uint32_t value = board_.bus().read32(addr);
    if (addr == last_addr_ && value == last_value_) {
        if (++repeats_ >= poll_reads) skip_ahead(addr, value);
    } else {
        last_addr_ = addr;
        last_value_ = value;
        repeats_ = 1;
        skips_ = 0;
    }
    return value;
}

void HostBoard::write32(uint32_t addr, uint32_t value) {
    repeats_ = 0;
    skips_ = 0;
    board_.bus().write32(addr, value);
}

void HostBoard::skip_ahead(uint32_t addr, uint32_t value) {
    repeats_ = 0;
    auto waits_for_ever = [&](const char* because) {
        return SimError("firmware waits for ever: " + board_.bus().describe(addr) + " stays " +
                        hex32(value) + because);
    };
    auto next = board_.scheduler().next_due();
    if (!next) throw waits_for_ever(" and no event is due");
    if (++skips_ > max_skips) throw waits_for_ever(" whatever the devices do");
    board_.scheduler().advance_to(*next);
    if (board_.halt_reason()) throw SimError(*board_.halt_reason());
}

} // namespace sim
