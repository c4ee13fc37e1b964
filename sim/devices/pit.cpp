// PIT model. Covers the counter as a function of master-clock cycles (CPIV steps every 16
// cycles from the enable on; after the step that shows PIV it reads 0, PICNT counts one and
// PITS rises, so a period is PIV + 1 steps), PITEN taking effect only from CPIV = 0 (a cleared
// PITEN lets the counter run to the end of its period and stop there), PIT_PIVR clearing PICNT
// and PITS, PIT_PIIR reading the same without effect. A PIV written below the count in
// progress is passed by: the counter runs on to its 20-bit wrap, which counts nothing, and
// then to PIV (the slower reading where the data sheet says only that writing PIV restarts
// nothing). Not modelled: the interrupt (PITIEN is stored), the stop in debug state.
#include "pit.h"

namespace sim {

namespace {
constexpr uint32_t register_base = PIT_BASE;
constexpr Register register_table[] = {PIT_REGISTERS(SIM_REGISTER)};
constexpr Cycles counter_steps = PIT_PIVR_CPIV_MASK + 1;
constexpr uint32_t picnt_max = PIT_PIVR_PICNT_MASK >> PIT_PIVR_PICNT_SHIFT;
} // namespace

Pit::Pit(DeviceContext& context) : Device(register_table, register_base), context_(context) {}

Pit::~Pit() {
    context_.scheduler().cancel(wrap_event_);
}

void Pit::reset() {
    context_.scheduler().cancel(wrap_event_);
    reset_registers();
    counting_ = false;
    period_start_ = 0;
    wrap_at_piv_ = true;
    picnt_ = 0;
    pits_ = false;
}

uint32_t Pit::cpiv() const {
    if (!counting_) return 0;
    return static_cast<uint32_t>(((context_.now() - period_start_) / PIT_PRESCALER) %
                                 counter_steps);
}

uint32_t Pit::value() const {
    return picnt_ << PIT_PIVR_PICNT_SHIFT | cpiv();
}

uint32_t Pit::read(uint32_t offset) {
    switch (offset) {
    case SR:
        return pits_ ? PIT_SR_PITS : 0;
    case PIVR: {
        const uint32_t v = value();
        picnt_ = 0;
        pits_ = false;
        return v;
    }
    case PIIR:
        return value();
    default:
        return Device::read(offset);
    }
}

// PIT_MR, the one writable register.
void Pit::write(uint32_t offset, uint32_t value) {
    Device::write(offset, value);
    if (!counting_) {
        if (!(reg(PIT_MR) & PIT_MR_PITEN)) return;
        counting_ = true;
        period_start_ = context_.now();
    }
    schedule_wrap();
}

// The next time CPIV goes back to 0: after PIV, or at the 20-bit wrap if the count in progress
// is past PIV already.
void Pit::schedule_wrap() {
    Scheduler& sched = context_.scheduler();
    sched.cancel(wrap_event_);
    wrap_at_piv_ = cpiv() <= piv();
    const Cycles steps = wrap_at_piv_ ? Cycles{piv()} + 1 : counter_steps;
    wrap_event_ = sched.at(period_start_ + steps * PIT_PRESCALER, {name(), "counter wrap"},
                           [this] { wrap(); });
}

void Pit::wrap() {
    period_start_ = context_.now();
    if (wrap_at_piv_) {
        picnt_ = (picnt_ + 1) & picnt_max;
        pits_ = true;
        if (!(reg(PIT_MR) & PIT_MR_PITEN)) {
            counting_ = false;
            return;
        }
    }
    schedule_wrap();
}

} // namespace sim
