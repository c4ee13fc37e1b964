// PMC/CKGR model. Covers the peripheral and system clock gates, the main oscillator with its
// OSCOUNT start-up, the PLL with its PLLCOUNT lock time, the master clock source and
// prescaler with MCKRDY, the main clock frequency measure and the interrupt mask (stored; no
// interrupts). Not modelled: the programmable clocks PCK0-3, the USB clock divider (stored
// in PLLR only), OSCBYPASS (stored; the oscillator always takes its OSCOUNT), the processor
// clock stopping on PMC_SCDR (stored only: there is no idle mode). Slow-clock counts become
// master-clock cycles at the clock in force when they start, so a count running across a clock
// change is off by the change.
#include "pmc.h"

#include <string>

namespace sim {

namespace {
constexpr uint32_t register_base = PMC_BASE;
constexpr Register register_table[] = {PMC_REGISTERS(SIM_REGISTER)};

constexpr uint32_t scsr_bits = 0x00000F81; // PCK, UDP, PCK0-3
constexpr uint32_t sr_bits = PMC_SR_MOSCS | PMC_SR_LOCK | PMC_SR_MCKRDY;
// MCKRDY comes back this many slow-clock cycles after an MCKR write: the switch resynchronises
// on the slowest clock involved.
constexpr uint64_t mck_switch_slow_cycles = 2;

const char* source_name(uint32_t css) {
    switch (css) {
    case 0:
        return "slow clock";
    case 1:
        return "main oscillator";
    default:
        return "PLL";
    }
}
} // namespace

Pmc::Pmc(DeviceContext& context) : Device(register_table, register_base), context_(context) {}

// The oscillator and the PLL off, the master clock back on the slow clock at once, every
// peripheral clock off.
void Pmc::reset() {
    Scheduler& sched = context_.scheduler();
    for (Scheduler::EventId* event : {&mosc_event_, &pll_event_, &mck_event_}) {
        sched.cancel(*event);
        *event = 0;
    }
    const uint32_t clocks_before = pcsr();
    reset_registers();
    switch_waiting_ = false;
    if (pcsr() != clocks_before) publish_peripheral_clocks();
    if (mck_hz_ == slow_clock_hz) return;
    mck_hz_ = slow_clock_hz;
    for (const auto& subscriber : master_clock_subscribers_)
        subscriber(mck_hz_);
    context_.log(name(), EventWhat::master_clock_changed, mck_hz_, source_name(0));
}

uint64_t Pmc::pll_hz() const {
    uint32_t div = (reg(CKGR_PLLR) & CKGR_PLLR_DIV_MASK) >> CKGR_PLLR_DIV_SHIFT;
    uint32_t mul = (reg(CKGR_PLLR) & CKGR_PLLR_MUL_MASK) >> CKGR_PLLR_MUL_SHIFT;
    if (div == 0 || mul == 0) return 0;
    return main_clock_hz() / div * (mul + 1);
}

Pmc::Source Pmc::source_of(uint32_t mckr) {
    switch (mckr & PMC_MCKR_CSS_MASK) {
    case 0:
        return Source::slow;
    case 1:
        return Source::main;
    default:
        return Source::pll;
    }
}

uint64_t Pmc::source_hz(Source source) const {
    switch (source) {
    case Source::slow:
        return slow_clock_hz;
    case Source::main:
        return main_clock_hz();
    case Source::pll:
        return pll_hz();
    }
    return 0;
}

bool Pmc::source_running(Source source) const {
    switch (source) {
    case Source::slow:
        return true;
    case Source::main:
        return status(PMC_SR_MOSCS);
    case Source::pll:
        return status(PMC_SR_LOCK) && pll_hz() != 0;
    }
    return false;
}

uint32_t Pmc::read(uint32_t offset) {
    // MAINF: main clock cycles in 16 slow-clock cycles, once the oscillator is stable.
    if (register_base + offset == CKGR_MCFR)
        return status(PMC_SR_MOSCS) ? CKGR_MCFR_MAINRDY | crystal_hz * 16 / slow_clock_hz : 0;
    return Device::read(offset);
}

void Pmc::write(uint32_t offset, uint32_t value) {
    Scheduler& sched = context_.scheduler();
    switch (register_base + offset) {
    case PMC_SCER:
        reg(PMC_SCSR) |= value & scsr_bits;
        break;
    case PMC_SCDR:
        reg(PMC_SCSR) &= ~(value & scsr_bits);
        break;
    // Identifiers 0 and 1 (FIQ and system controller) have no clock gate.
    case PMC_PCER:
        set_peripheral_clocks(pcsr() | (value & ~0x3u));
        break;
    case PMC_PCDR:
        set_peripheral_clocks(pcsr() & ~value);
        break;
    case CKGR_MOR: {
        bool was_on = reg(CKGR_MOR) & CKGR_MOR_MOSCEN;
        reg(CKGR_MOR) = value;
        if (!(value & CKGR_MOR_MOSCEN)) {
            sched.cancel(mosc_event_);
            set_status(PMC_SR_MOSCS, false);
        } else if (!was_on) {
            uint32_t oscount = (value & CKGR_MOR_OSCOUNT_MASK) >> CKGR_MOR_OSCOUNT_SHIFT;
            mosc_event_ =
                sched.at(context_.clock().slow_clock_cycles(uint64_t{oscount} * 8) + sched.now(),
                         {name(), "main oscillator start-up"}, [this] {
                             set_status(PMC_SR_MOSCS, true);
                             context_.log(name(), EventWhat::oscillator_stable);
                             retry_switch();
                         });
        }
        break;
    }
    case CKGR_PLLR: {
        reg(CKGR_PLLR) = value;
        set_status(PMC_SR_LOCK, false);
        sched.cancel(pll_event_);
        // DIV or MUL 0 switches the PLL off.
        if ((value & CKGR_PLLR_DIV_MASK) == 0 || (value & CKGR_PLLR_MUL_MASK) == 0) break;
        if (!status(PMC_SR_MOSCS)) context_.log(name(), EventWhat::pll_without_oscillator);
        uint32_t pllcount = (value & CKGR_PLLR_PLLCOUNT_MASK) >> CKGR_PLLR_PLLCOUNT_SHIFT;
        pll_event_ = sched.at(sched.now() + context_.clock().slow_clock_cycles(pllcount),
                              {name(), "PLL lock"}, [this] {
                                  set_status(PMC_SR_LOCK, true);
                                  context_.log(name(), EventWhat::pll_locked, pll_hz());
                                  retry_switch();
                              });
        break;
    }
    case PMC_MCKR:
        if ((value & PMC_MCKR_CSS_MASK) == 2)
            throw SimError("PMC_MCKR: clock source selection 2 is reserved");
        reg(PMC_MCKR) = value & (PMC_MCKR_CSS_MASK | PMC_MCKR_PRES_MASK);
        set_status(PMC_SR_MCKRDY, false);
        schedule_switch();
        break;
    case PMC_IER:
        reg(PMC_IMR) |= value & sr_bits;
        break;
    case PMC_IDR:
        reg(PMC_IMR) &= ~value;
        break;
    }
}

void Pmc::set_status(uint32_t bit, bool on) {
    reg(PMC_SR) = on ? reg(PMC_SR) | bit : reg(PMC_SR) & ~bit;
}

void Pmc::set_peripheral_clocks(uint32_t pcsr) {
    if (pcsr == this->pcsr()) return;
    reg(PMC_PCSR) = pcsr;
    publish_peripheral_clocks();
}

void Pmc::publish_peripheral_clocks() {
    for (const auto& subscriber : peripheral_clock_subscribers_)
        subscriber(pcsr());
}

void Pmc::schedule_switch() {
    Scheduler& sched = context_.scheduler();
    sched.cancel(mck_event_);
    if (!source_running(source_of(reg(PMC_MCKR)))) {
        context_.log(name(), EventWhat::master_clock_waits, 0,
                     source_name(reg(PMC_MCKR) & PMC_MCKR_CSS_MASK));
        switch_waiting_ = true;
        return;
    }
    switch_waiting_ = false;
    mck_event_ = sched.at(sched.now() + context_.clock().slow_clock_cycles(mck_switch_slow_cycles),
                          {name(), "master clock switch"}, [this] { finish_switch(); });
}

void Pmc::retry_switch() {
    if (switch_waiting_ && source_running(source_of(reg(PMC_MCKR)))) schedule_switch();
}

void Pmc::finish_switch() {
    set_status(PMC_SR_MCKRDY, true);
    uint64_t hz = source_hz(source_of(reg(PMC_MCKR))) >>
                  ((reg(PMC_MCKR) & PMC_MCKR_PRES_MASK) >> PMC_MCKR_PRES_SHIFT);
    if (hz == mck_hz_) return;
    mck_hz_ = hz;
    for (const auto& subscriber : master_clock_subscribers_)
        subscriber(hz);
    context_.log(name(), EventWhat::master_clock_changed, hz,
                 source_name(reg(PMC_MCKR) & PMC_MCKR_CSS_MASK));
}

} // namespace sim
