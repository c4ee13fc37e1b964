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
constexpr Register register_table[] = {
    {Pmc::PMC_SCER, "PMC_SCER", Access::write_only},
    {Pmc::PMC_SCDR, "PMC_SCDR", Access::write_only},
    {Pmc::PMC_SCSR, "PMC_SCSR", Access::read_only, 0x00000001},
    {Pmc::PMC_PCER, "PMC_PCER", Access::write_only},
    {Pmc::PMC_PCDR, "PMC_PCDR", Access::write_only},
    {Pmc::PMC_PCSR, "PMC_PCSR", Access::read_only},
    {Pmc::CKGR_MOR, "CKGR_MOR", Access::read_write},
    {Pmc::CKGR_MCFR, "CKGR_MCFR", Access::read_only},
    {Pmc::CKGR_PLLR, "CKGR_PLLR", Access::read_write, 0x00003F00},
    {Pmc::PMC_MCKR, "PMC_MCKR", Access::read_write},
    {Pmc::PMC_IER, "PMC_IER", Access::write_only},
    {Pmc::PMC_IDR, "PMC_IDR", Access::write_only},
    {Pmc::PMC_SR, "PMC_SR", Access::read_only, 0x00000008},
    {Pmc::PMC_IMR, "PMC_IMR", Access::read_only},
};

constexpr uint32_t scsr_bits = 0x00000F81; // PCK, UDP, PCK0-3
constexpr uint32_t mor_moscen = 1u << 0;
constexpr unsigned mor_oscount_shift = 8;
constexpr unsigned pllr_pllcount_shift = 8;
constexpr unsigned pllr_mul_shift = 16;
constexpr uint32_t mckr_css_mask = 0x3, mckr_pres_shift = 2, mckr_pres_mask = 0x7u << 2;
constexpr uint32_t mcfr_mainrdy = 1u << 16;
constexpr uint32_t sr_bits = Pmc::SR_MOSCS | Pmc::SR_LOCK | Pmc::SR_MCKRDY;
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

Pmc::Pmc(DeviceContext& context) : Device(register_table), context_(context) {}

uint64_t Pmc::pll_hz() const {
    uint32_t div = pllr_ & 0xFF;
    uint32_t mul = (pllr_ >> pllr_mul_shift) & 0x7FF;
    if (div == 0 || mul == 0) return 0;
    return main_clock_hz() / div * (mul + 1);
}

Pmc::Source Pmc::source_of(uint32_t mckr) {
    switch (mckr & mckr_css_mask) {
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
        return moscs_;
    case Source::pll:
        return lock_ && pll_hz() != 0;
    }
    return false;
}

uint32_t Pmc::read(uint32_t offset) {
    switch (offset) {
    case PMC_SCSR:
        return scsr_;
    case PMC_PCSR:
        return pcsr_;
    case CKGR_MOR:
        return mor_;
    // MAINF: main clock cycles in 16 slow-clock cycles, once the oscillator is stable.
    case CKGR_MCFR:
        return moscs_ ? mcfr_mainrdy | crystal_hz * 16 / slow_clock_hz : 0;
    case CKGR_PLLR:
        return pllr_;
    case PMC_MCKR:
        return mckr_;
    case PMC_SR:
        return (moscs_ ? SR_MOSCS : 0) | (lock_ ? SR_LOCK : 0) | (mckrdy_ ? SR_MCKRDY : 0);
    case PMC_IMR:
        return imr_;
    default:
        unmodelled(offset, "read");
    }
}

void Pmc::write(uint32_t offset, uint32_t value) {
    Scheduler& sched = context_.scheduler();
    switch (offset) {
    case PMC_SCER:
        scsr_ |= value & scsr_bits;
        break;
    case PMC_SCDR:
        scsr_ &= ~(value & scsr_bits);
        break;
    // Identifiers 0 and 1 (FIQ and system controller) have no clock gate.
    case PMC_PCER:
        set_peripheral_clocks(pcsr_ | (value & ~0x3u));
        break;
    case PMC_PCDR:
        set_peripheral_clocks(pcsr_ & ~value);
        break;
    case CKGR_MOR: {
        bool was_on = mor_ & mor_moscen;
        mor_ = value;
        if (!(value & mor_moscen)) {
            sched.cancel(mosc_event_);
            moscs_ = false;
        } else if (!was_on) {
            uint32_t oscount = (value >> mor_oscount_shift) & 0xFF;
            mosc_event_ =
                sched.at(context_.clock().slow_clock_cycles(uint64_t{oscount} * 8) + sched.now(),
                         {name(), "main oscillator start-up"}, [this] {
                             moscs_ = true;
                             context_.log(name(), EventWhat::oscillator_stable);
                             retry_switch();
                         });
        }
        break;
    }
    case CKGR_PLLR: {
        pllr_ = value;
        lock_ = false;
        sched.cancel(pll_event_);
        // DIV or MUL 0 switches the PLL off.
        if ((value & 0xFF) == 0 || ((value >> pllr_mul_shift) & 0x7FF) == 0) break;
        if (!moscs_) context_.log(name(), EventWhat::pll_without_oscillator);
        uint32_t pllcount = (value >> pllr_pllcount_shift) & 0x3F;
        pll_event_ = sched.at(sched.now() + context_.clock().slow_clock_cycles(pllcount),
                              {name(), "PLL lock"}, [this] {
                                  lock_ = true;
                                  context_.log(name(), EventWhat::pll_locked, pll_hz());
                                  retry_switch();
                              });
        break;
    }
    case PMC_MCKR:
        if ((value & mckr_css_mask) == 2)
            throw SimError("PMC_MCKR: clock source selection 2 is reserved");
        mckr_ = value & (mckr_css_mask | mckr_pres_mask);
        mckrdy_ = false;
        schedule_switch();
        break;
    case PMC_IER:
        imr_ |= value & sr_bits;
        break;
    case PMC_IDR:
        imr_ &= ~value;
        break;
    default:
        unmodelled(offset, "write");
    }
}

void Pmc::set_peripheral_clocks(uint32_t pcsr) {
    if (pcsr == pcsr_) return;
    pcsr_ = pcsr;
    for (const auto& subscriber : peripheral_clock_subscribers_)
        subscriber(pcsr_);
}

void Pmc::schedule_switch() {
    Scheduler& sched = context_.scheduler();
    sched.cancel(mck_event_);
    if (!source_running(source_of(mckr_))) {
        context_.log(name(), EventWhat::master_clock_waits, 0, source_name(mckr_ & mckr_css_mask));
        switch_waiting_ = true;
        return;
    }
    switch_waiting_ = false;
    mck_event_ = sched.at(sched.now() + context_.clock().slow_clock_cycles(mck_switch_slow_cycles),
                          {name(), "master clock switch"}, [this] { finish_switch(); });
}

void Pmc::retry_switch() {
    if (switch_waiting_ && source_running(source_of(mckr_))) schedule_switch();
}

void Pmc::finish_switch() {
    mckrdy_ = true;
    uint64_t hz = source_hz(source_of(mckr_)) >> ((mckr_ & mckr_pres_mask) >> mckr_pres_shift);
    if (hz == mck_hz_) return;
    mck_hz_ = hz;
    for (const auto& subscriber : master_clock_subscribers_)
        subscriber(hz);
    context_.log(name(), EventWhat::master_clock_changed, hz, source_name(mckr_ & mckr_css_mask));
}

} // namespace sim
