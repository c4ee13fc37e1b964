// Busy-wait detection and time skipping of the host build's board.
#include "host_board.h"

#include "board/AT91SAM7X256.h"
#include "board/start_up.h"

namespace sim {

namespace {
// The reset sequence of the firmware's start-up (board/start_up.h), each step's wait on a
// PMC_SR bit.
struct StartStep {
    uint32_t addr, value, wait_mask;
};
constexpr StartStep start_up[] = {
    {RSTC_MR, START_RSTC_MR, 0},
    {MC_FMR, START_MC_FMR, 0},
    {WDTC_WDMR, START_WDTC_WDMR, 0},
    {CKGR_MOR, START_CKGR_MOR, PMC_SR_MOSCS},
    {CKGR_PLLR, START_CKGR_PLLR, PMC_SR_LOCK},
    {PMC_MCKR, START_PMC_MCKR_PRESCALER, PMC_SR_MCKRDY},
    {PMC_MCKR, START_PMC_MCKR, PMC_SR_MCKRDY},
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
