// Watchdog model. Covers the one-time mode register, the down-counter timed in emulated
// seconds (so it survives master-clock changes), the restart with its key and the WDD window,
// and the reset on underflow or a restart outside the window. Not modelled: the halt in debug
// and idle states (there is no debugger or idle mode here), the interrupt (WDFIEN).
#include "watchdog.h"

#include "sim/devices/pmc.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {
constexpr uint32_t register_base = WDT_BASE;
constexpr Register register_table[] = {WDT_REGISTERS(SIM_REGISTER)};
// The counter ticks at slow clock / 128.
constexpr double tick_seconds = 128.0 / Pmc::slow_clock_hz;
} // namespace

Watchdog::Watchdog(DeviceContext& context)
    : Device(register_table, register_base), context_(context) {
    schedule();
}

uint32_t Watchdog::read(uint32_t offset) {
    if (register_base + offset != WDTC_WDSR) return Device::read(offset);
    // Reading the status clears it.
    const uint32_t sr = reg(WDTC_WDSR);
    reg(WDTC_WDSR) = 0;
    return sr;
}

void Watchdog::write(uint32_t offset, uint32_t value) {
    switch (register_base + offset) {
    case WDTC_WDCR: {
        if ((value & WDTC_WDCR_KEY_MASK) != WDTC_WDCR_KEY) {
            context_.log(name(), EventWhat::written_without_key, 0, register_name(offset));
            return;
        }
        if (!(value & WDTC_WDCR_WDRSTT) || !enabled()) return;
        // A restart is allowed only once the counter has come down to WDD.
        double elapsed = context_.clock().seconds() - restarted_at_;
        double counter = (reg(WDTC_WDMR) & WDTC_WDMR_WDV_MASK) - std::floor(elapsed / tick_seconds);
        if (counter > ((reg(WDTC_WDMR) & WDTC_WDMR_WDD_MASK) >> WDTC_WDMR_WDD_SHIFT)) {
            reg(WDTC_WDSR) |= WDTC_WDSR_WDERR;
            if (reg(WDTC_WDMR) & WDTC_WDMR_WDRSTEN) fault("restart before the counter reached WDD");
        }
        restart();
        return;
    }
    case WDTC_WDMR:
        if (mr_written_) {
            context_.log(name(), EventWhat::written_twice, 0, register_name(offset));
            return;
        }
        mr_written_ = true;
        Device::write(offset, value);
        if (enabled())
            context_.log(name(), EventWhat::watchdog_on, reg(WDTC_WDMR) & WDTC_WDMR_WDV_MASK);
        else
            context_.log(name(), EventWhat::watchdog_off);
        restart();
        return;
    }
}

// As after power-up: on, with the mode register's one write still to come.
void Watchdog::reset() {
    reset_registers();
    mr_written_ = false;
    restart();
}

void Watchdog::clock_changed() {
    schedule();
}

void Watchdog::restart() {
    restarted_at_ = context_.clock().seconds();
    schedule();
}

void Watchdog::schedule() {
    Scheduler& sched = context_.scheduler();
    sched.cancel(event_);
    event_ = 0;
    if (!enabled()) return;
    double left = (reg(WDTC_WDMR) & WDTC_WDMR_WDV_MASK) * tick_seconds -
                  (context_.clock().seconds() - restarted_at_);
    event_ = sched.at(context_.clock().cycles_after_seconds(std::max(0.0, left)),
                      {name(), "expiry"}, [this] { expire(); });
}

void Watchdog::expire() {
    reg(WDTC_WDSR) |= WDTC_WDSR_WDUNF;
    if (reg(WDTC_WDMR) & WDTC_WDMR_WDRSTEN) {
        fault("counter underflow");
        return;
    }
    restart();
}

void Watchdog::fault(const char* why) {
    context_.log(name(), EventWhat::watchdog_reset, 0, why);
    context_.halt("watchdog reset");
}

} // namespace sim
