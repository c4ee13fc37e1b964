// Busy-wait detection and time skipping of the host build's board.
#include "host_board.h"

namespace sim {

namespace {
// The reset sequence of the firmware's start-up: flash wait state, watchdog off, oscillator,
// PLL and master clock, each wait on a PMC_SR bit.
struct StartStep {
    uint32_t addr, value, wait_mask;
};
constexpr uint32_t pmc_sr = 0xFFFFFC68;
constexpr StartStep start_up[] = {
    {0xFFFFFD08, 0xA5000401, 0},              // RSTC_MR: user reset enabled
    {0xFFFFFF60, 0x00320100, 0},              // MC_FMR: one wait state
    {0xFFFFFD44, 0x00008000, 0},              // WDT_MR: watchdog off
    {0xFFFFFC20, 0x00000601, Pmc::SR_MOSCS},  // CKGR_MOR
    {0xFFFFFC2C, 0x00191C05, Pmc::SR_LOCK},   // CKGR_PLLR: 18432000 / 5 * 26
    {0xFFFFFC30, 0x00000004, Pmc::SR_MCKRDY}, // PMC_MCKR: prescaler 2
    {0xFFFFFC30, 0x00000007, Pmc::SR_MCKRDY}, // PMC_MCKR: PLL
};
} // namespace

HostBoard::HostBoard(Start start) {
    if (start == Start::reset) return;
    for (const StartStep& s : start_up) {
        write32(s.addr, s.value);
        while ((read32(pmc_sr) & s.wait_mask) != s.wait_mask) {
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
